import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo
import MorveloTest

Item {
    id: root
    width: 600
    height: 800

    StackView {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: gateComponent
        StartupGate {}
    }

    TestCase {
        name: "StartupGate"
        when: windowShown

        property string folder

        function init() {
            Navigation.stack = stack
            folder = TestSupport.newDocumentsFolder()
            AppEnvironment.documentsFolder = folder
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
        }

        // Starts the application's first screen and waits for the gate's decision.
        function startGate(expectedScreen) {
            const gate = stack.push(gateComponent, {}, StackView.Immediate)
            tryCompare(gate.controller, "screen", expectedScreen)
            const shown = findChild(gate, "gateContent").item
            waitForRendering(shown)
            return { gate: gate, shown: shown }
        }

        function test_nicknameFlowSavesTheProfile() {
            let start = startGate(StartupGateController.Nickname)
            const field = findChild(start.shown, "nicknameField")
            verify(field.activeFocus)

            field.text = "   "
            mouseClick(findChild(start.shown, "continueButton"))
            compare(findChild(start.shown, "errorLabel").text, "Bir takma ad gir")
            verify(!TestSupport.fileExists(folder + "/profile.json"))

            field.text = "  Ayşe Yılmaz "
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(start.gate.controller, "screen", StartupGateController.Home)
            verify(TestSupport.fileExists(folder + "/profile.json"))
            const home = findChild(start.gate, "gateContent").item
            compare(findChild(home, "greeting").text, "Merhaba, Ayşe Yılmaz")
            compare(findChild(home, "initials").text, "AY")

            // A restart greets the saved nickname without asking again.
            stack.clear(StackView.Immediate)
            start = startGate(StartupGateController.Home)
            compare(findChild(start.shown, "greeting").text, "Merhaba, Ayşe Yılmaz")
        }

        function test_logoutReturnsToTheNicknameScreen() {
            let start = startGate(StartupGateController.Nickname)
            findChild(start.shown, "nicknameField").text = "Veli"
            mouseClick(findChild(start.shown, "continueButton"))
            tryCompare(start.gate.controller, "screen", StartupGateController.Home)

            const home = findChild(start.gate, "gateContent").item
            waitForRendering(home)
            const dialog = findChild(home, "logoutDialog")
            mouseClick(findChild(home, "logoutButton"))
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.footer, "confirmLogout"))
            tryCompare(start.gate.controller, "screen", StartupGateController.Nickname)
            verify(findChild(findChild(start.gate, "gateContent").item, "nicknameField") !== null)
        }
    }
}
