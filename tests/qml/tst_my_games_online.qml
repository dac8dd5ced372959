import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo
import MorveloTest

// The online tab of "Oyunlarım" on previewed rows: what each row shows, which buttons it
// has, and where they lead.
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

    // Ayşe's games, newest first: an invitation to her, her own invitation, a running simul
    // board, a finished game.
    function sampleRows() {
        const row = (id, changes) => Object.assign({
            id: id, board_size: 19, komi: 6.5, black_user_id: "u-ayse", white_user_id: "u-mert",
            black_username: "Ayşe", white_username: "Mert", inviter_id: "u-ayse", status: "active",
            sgf: "(;GM[1]FF[4]SZ[19]KM[6.5];B[pd];W[dp])", current_turn: "black",
            updated_at: "2026-12-15T14:00:00"
        }, changes)
        return JSON.stringify([
            row("g-to-me", { status: "invited", inviter_id: "u-mert", is_ranked: true }),
            row("g-mine", { status: "invited", white_username: "<b>Cem</b>" }),
            row("g-simul", { simul_session_id: "s1", simul_board_no: 2 }),
            row("g-over", { status: "finished", result_text: "Beyaz +Terk" })])
    }

    TestCase {
        name: "MyGamesOnline"
        when: windowShown
        visible: true

        function init() {
            Navigation.stack = stack
            Navigation.messageBar = messageBar
            messageBar.hide()
            AppEnvironment.documentsFolder = TestSupport.newDocumentsFolder()
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
        }

        function openOnlineTab() {
            const page = stack.push(myGamesScreen, {}, StackView.Immediate)
            verify(page.controller.previewOnline(root.sampleRows(), "u-ayse"))
            mouseClick(findChild(page, "tab_online"))
            tryVerify(() => findChild(page, "onlineTab").visible)
            waitForRendering(page)
            return page
        }

        function test_rowsShowTheirStatusAndButtons() {
            const page = openOnlineTab()
            verify(!findChild(page, "onlineEmptyText").visible)
            compare(findChild(page, "onlineStatus_0").text, "Seni davet etti · Dereceli")
            compare(findChild(page, "onlineStatus_1").text, "Davetin bekleniyor…")
            compare(findChild(page, "onlineStatus_2").text, "Devam ediyor")
            compare(findChild(page, "onlineStatus_3").text, "Beyaz +Terk")
            const visibleButtons = index => ["cancelInvite_", "decline_", "accept_", "openOnline_"]
                .filter(name => findChild(page, name + index).visible)
            compare(visibleButtons(0), ["decline_", "accept_"])
            compare(visibleButtons(1), ["cancelInvite_"])
            compare(visibleButtons(2), ["openOnline_"])
            compare(visibleButtons(3), ["openOnline_"])
            compare(findChild(page, "accept_0").text, "Kabul Et")
            compare(findChild(page, "decline_0").text, "Reddet")
            compare(findChild(page, "cancelInvite_1").text, "Daveti iptal et")
        }

        function test_answersAndWithdrawalsReachTheController() {
            const page = openOnlineTab()
            // Without a backend each action reports its failure with its own prefix.
            mouseClick(findChild(page, "accept_0"))
            tryVerify(() => messageBar.text.startsWith("İşlem başarısız: "))
            mouseClick(findChild(page, "decline_0"))
            tryVerify(() => messageBar.text.startsWith("İşlem başarısız: "))
            mouseClick(findChild(page, "cancelInvite_1"))
            tryVerify(() => messageBar.text.startsWith("İptal edilemedi: "))
            compare(stack.depth, 1)
        }

        function test_openButtonsLeadToTheGameOrItsReview() {
            const page = openOnlineTab()
            mouseClick(findChild(page, "openOnline_2"))
            compare(stack.depth, 2)
            compare(stack.currentItem.gameId, "g-simul")
            stack.pop(StackView.Immediate)

            mouseClick(findChild(page, "openOnline_3"))
            compare(stack.depth, 2)
            verify(stack.currentItem.controller.toString().indexOf("AnalysisController") >= 0)
        }
    }
}
