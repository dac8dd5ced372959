import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo
import MorveloTest

Item {
    id: root
    width: 400
    height: 300

    MouseArea {
        id: underneath
        anchors.fill: parent
        property int clicks: 0
        onClicked: ++clicks
    }

    MessageBar {
        id: bar
        durationMs: 150
    }

    OnlineAccountRequiredDialog {
        id: onlineDialog
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        color: AppTheme.colors.surface
        z: -1
    }

    TestCase {
        name: "ThemeAndMessages"
        when: windowShown
        visible: true

        function cleanup() {
            TestSupport.setSystemDark(false)
            tryCompare(AppTheme, "dark", false)
        }

        function test_themeFollowsTheSystem() {
            compare(AppTheme.dark, false)
            verify(Qt.colorEqual(surface.color, "#fff8f4"))
            TestSupport.setSystemDark(true)
            compare(AppTheme.dark, true)
            tryVerify(() => Qt.colorEqual(surface.color, "#18120c"), 2000)
            verify(Qt.colorEqual(AppTheme.colors.primary, "#f7bb71"))
            TestSupport.setSystemDark(false)
            tryVerify(() => Qt.colorEqual(surface.color, "#fff8f4"), 2000)
        }

        function test_messageBarShowsThenHides() {
            Navigation.messageBar = bar
            Navigation.showMessage("SGF kaydedildi: /tmp/a.sgf")
            verify(bar.shown)
            compare(bar.text, "SGF kaydedildi: /tmp/a.sgf")
            tryCompare(bar, "shown", false, 2000)
        }

        function test_clicksPassThroughTheMessageBar() {
            Navigation.messageBar = bar
            bar.durationMs = 4000
            Navigation.showMessage("Senkron hatası: bağlantı yok")
            verify(bar.shown)
            underneath.clicks = 0
            mouseClick(bar, bar.width / 2, bar.height / 2)
            compare(underneath.clicks, 1)
            verify(bar.shown)
            bar.hide()
            bar.durationMs = 150
        }

        function test_onlineModesDialog() {
            onlineDialog.open()
            tryCompare(onlineDialog, "opened", true)
            compare(onlineDialog.title, "Çevrimiçi hesap gerekli")
            onlineDialog.close()
            tryCompare(onlineDialog, "visible", false)
        }
    }
}
