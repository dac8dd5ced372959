import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo
import MorveloOnlineTest

// "Oyunlarım" as the application opens it, with the process-wide backend client: an invitation
// from another user appears in the online tab and is accepted there, which opens the game.
Item {
    id: root
    width: 1100
    height: 700

    StackView {
        id: stack
        anchors.fill: parent
    }

    MessageBar {
        id: messageBar
    }

    Component {
        id: myGamesScreen
        MyGamesScreen {}
    }

    TestCase {
        name: "MyGamesOnline"
        when: windowShown
        visible: true

        function init() {
            Navigation.stack = stack
            Navigation.messageBar = messageBar
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
            OnlineTestSupport.signOut()
        }

        function test_anInvitationIsAcceptedFromTheOnlineTab() {
            verify(OnlineTestSupport.signUpNewUser("invitee") !== "")
            const page = stack.push(myGamesScreen, {}, StackView.Immediate)
            mouseClick(findChild(page, "tab_online"))
            tryVerify(() => findChild(page, "onlineEmptyText").visible)

            const gameId = OnlineTestSupport.inviteMeFromNewUser()
            verify(gameId !== "")
            tryVerify(() => findChild(page, "accept_0") !== null && findChild(page, "accept_0").visible, 20000)
            compare(findChild(page, "onlineStatus_0").text, "Seni davet etti")
            waitForRendering(page)

            mouseClick(findChild(page, "accept_0"))
            tryCompare(stack, "depth", 2, 20000)
            compare(stack.currentItem.gameId, gameId)
        }
    }
}
