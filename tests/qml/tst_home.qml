import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo

Item {
    id: root
    width: 600
    height: 800

    StackView {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: homeScreen
        HomeScreen { name: "ali veli can" }
    }

    SignalSpy {
        id: logoutSpy
        signalName: "logoutRequested"
    }

    TestCase {
        name: "HomeScreen"
        when: windowShown

        property var page

        function init() {
            Navigation.stack = stack
            page = stack.push(homeScreen, {}, StackView.Immediate)
            logoutSpy.target = page
            logoutSpy.clear()
            waitForRendering(page)
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
        }

        function test_greetsWithInitials() {
            compare(findChild(page, "initials").text, "AC")
            compare(findChild(page, "greeting").text, "Merhaba, ali veli can")
        }

        // Without a configured backend the online entry and the rating badge are absent; the
        // others are there.
        function test_onlineEntriesHiddenWithoutBackend() {
            verify(!AppEnvironment.backendConfigured)
            verify(!findChild(page, "menu_Sohbet Odası").visible)
            verify(!findChild(page, "ratingBadge").visible)
            for (const title of ["Oyun Kur", "Oyunlarım", "Tsumego", "Ayarlar"])
                verify(findChild(page, "menu_" + title).visible, title)
        }

        function test_settingsOpensOnTopAndBackReturns() {
            mouseClick(findChild(page, "menu_Ayarlar"))
            compare(stack.depth, 2)
            tryCompare(stack, "busy", false)
            compare(stack.currentItem.header.title, "Ayarlar")
            mouseClick(findChild(stack.currentItem, "backButton"))
            tryCompare(stack, "depth", 1)
            tryCompare(stack, "busy", false)
            compare(stack.currentItem, page)
        }

        function test_logoutAsksFirst() {
            const dialog = findChild(page, "logoutDialog")
            mouseClick(findChild(page, "logoutButton"))
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.footer, "cancelLogout"))
            tryCompare(dialog, "visible", false)
            compare(logoutSpy.count, 0)

            mouseClick(findChild(page, "logoutButton"))
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.footer, "confirmLogout"))
            tryCompare(logoutSpy, "count", 1)
        }
    }
}
