import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo

Item {
    id: root
    width: 700
    height: 1400

    StackView {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: newGameScreen
        NewGameScreen { name: "Ayşe" }
    }

    TestCase {
        name: "NewGameScreen"
        when: windowShown
        visible: true

        property var page

        function init() {
            Navigation.stack = stack
            page = stack.push(newGameScreen, {}, StackView.Immediate)
            waitForRendering(page)
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
        }

        function typeInto(stepperName, text) {
            const field = findChild(findChild(page, stepperName), "valueField")
            mouseClick(field)
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (const c of text)
                keySequence(c)
            keyClick(Qt.Key_Return)
            return field
        }

        function test_typedHandicapIsClampedAndRewritten() {
            const field = typeInto("handicapStepper", "15")
            compare(page.controller.handicap, 9)
            compare(field.text, "9")
            compare(page.controller.komi, 0.5)
        }

        function test_textThatIsNotANumberKeepsTheValue() {
            const field = typeInto("komiStepper", "1.2.3")
            compare(page.controller.komi, 6.5)
            compare(field.text, "6.5")
        }

        function test_commaIsADecimalPoint() {
            typeInto("komiStepper", "7,5")
            compare(page.controller.komi, 7.5)
        }

        function test_leavingTheFieldCommitsIt() {
            const field = findChild(findChild(page, "levelStepper"), "valueField")
            mouseClick(field)
            field.selectAll()
            keyClick(Qt.Key_Delete)
            keySequence("8")
            mouseClick(findChild(page, "formatDescription"))
            field.focus = false
            compare(page.controller.aiLevel, 8)
        }

        function test_handicapChangeSetsKomi() {
            const handicap = findChild(page, "handicapStepper")
            mouseClick(findChild(handicap, "plusButton"))
            compare(page.controller.handicap, 1)
            compare(page.controller.komi, 0.5)
            compare(findChild(findChild(page, "komiStepper"), "valueField").text, "0.5")
            mouseClick(findChild(handicap, "minusButton"))
            compare(page.controller.komi, 6.5)
            compare(findChild(findChild(page, "komiStepper"), "valueField").text, "6.5")
        }

        function test_buttonsDisabledAtTheEnds() {
            typeInto("levelStepper", "9")
            verify(!findChild(findChild(page, "levelStepper"), "plusButton").enabled)
            verify(findChild(findChild(page, "levelStepper"), "minusButton").enabled)
            typeInto("komiStepper", "-10")
            verify(!findChild(findChild(page, "komiStepper"), "minusButton").enabled)
            verify(!findChild(findChild(page, "handicapStepper"), "minusButton").enabled)
        }

        function test_demoHidesTheRestAndChangesTheButton() {
            const start = findChild(page, "startButton")
            compare(start.text, "Oyunu Başlat")
            mouseClick(findChild(page, "segment_Gösterim"))
            verify(!findChild(page, "gameOptions").visible)
            compare(start.text, "Gösterim Tahtasını Aç")
            mouseClick(findChild(page, "segment_Standart"))
            verify(findChild(page, "gameOptions").visible)
        }

        function test_timeFieldsFollowTheSwitch() {
            verify(!findChild(page, "mainTimeStepper").visible)
            mouseClick(findChild(page, "timedSwitch"))
            verify(page.controller.timed)
            verify(findChild(page, "mainTimeStepper").visible)
        }
    
        function test_strongEngineTakesAThinkingTimeInsteadOfALevel() {
            const engines = findChild(page, "engineChoice")
            compare(engines.currentText, "Seviyeler")
            verify(findChild(page, "levelStepper").visible)
            verify(!findChild(page, "engineTimeStepper").visible)
            engines.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(engines.currentText, "Güçlü")
            compare(page.controller.opponentEngine, 1)
            verify(!findChild(page, "levelStepper").visible)
            verify(findChild(page, "engineTimeStepper").visible)
            verify(findChild(page, "engineDescription").text.length > 0)
            typeInto("engineTimeStepper", "12")
            const setup = page.controller.gameArguments("Ayşe")
            compare(setup.engineKind, "strong")
            compare(setup.engineMoveSeconds, 12)
            mouseClick(findChild(page, "segment_İki Oyuncu"))
            verify(!engines.visible)
        }
    }
}
