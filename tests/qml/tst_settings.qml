import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo

Item {
    id: root
    width: 700
    height: 1200

    StackView {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: settingsScreen
        SettingsScreen {}
    }

    TestCase {
        name: "SettingsScreen"
        when: windowShown
        visible: true

        property var page

        function init() {
            Navigation.stack = stack
            page = stack.push(settingsScreen, {}, StackView.Immediate)
            waitForRendering(page)
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
        }

        function fill(name, text) {
            const field = findChild(page, name)
            field.text = text
        }

        function engineNames() {
            return page.controller.engines.map(engine => engine.name)
        }

        function test_anEngineIsAddedShownAndRemoved() {
            fill("engineNameField", "Kabuk")
            fill("engineProgramField", "/bin/sh")
            fill("engineArgumentsField", "-c \"exit 0\"")
            mouseClick(findChild(page, "addEngineButton"))
            verify(engineNames().indexOf("Kabuk") >= 0)
            compare(findChild(page, "engineNameField").text, "")
            compare(findChild(page, "engineAddError").visible, false)

            // A fresh screen reads it back from the preferences.
            stack.clear(StackView.Immediate)
            page = stack.push(settingsScreen, {}, StackView.Immediate)
            waitForRendering(page)
            const row = page.controller.engines.find(engine => engine.name === "Kabuk")
            compare(row.commandLine, "/bin/sh -c \"exit 0\"")

            mouseClick(findChild(page, "removeEngine_Kabuk"))
            verify(engineNames().indexOf("Kabuk") < 0)
        }

        function test_aMissingProgramIsRefusedWithAReason() {
            fill("engineNameField", "Hayalet")
            fill("engineProgramField", "/yok/hayalet")
            mouseClick(findChild(page, "addEngineButton"))
            const error = findChild(page, "engineAddError")
            verify(error.visible)
            compare(error.text, "Program bulunamadı ya da çalıştırılamıyor: /yok/hayalet")
            compare(findChild(page, "engineNameField").text, "Hayalet")
            verify(engineNames().indexOf("Hayalet") < 0)
        }
    }
}
