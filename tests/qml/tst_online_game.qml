import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo
import MorveloTest

Item {
    id: root
    width: 1000
    height: 800

    StackView {
        id: stack
        anchors.fill: parent
    }

    MessageBar {
        id: messageBar
    }

    Component {
        id: onlineScreen
        OnlineGameScreen {}
    }

    // A row of "online_games" between Ayşe (black) and Mert (white) after two moves.
    function sampleRow(changes) {
        return JSON.stringify(Object.assign({
            id: "g1", board_size: 9, komi: 6.5, black_user_id: "u-ayse", white_user_id: "u-mert",
            black_username: "Ayşe", white_username: "Mert", inviter_id: "u-ayse", status: "active",
            sgf: "(;GM[1]FF[4]SZ[9]KM[6.5];B[ee];W[cc])", current_turn: "black",
            updated_at: "2026-12-15T14:00:00", is_memory_mode: false
        }, changes || {}))
    }
    readonly property string twoMessages: JSON.stringify([
        { id: "m1", user_id: "u-mert", username: "Mert", content: "İyi oyunlar!", created_at: "2026-12-15T14:01:00" },
        { id: "m2", user_id: "u-ayse", username: "Ayşe", content: "Sana da!", created_at: "2026-12-15T14:02:00" }])

    TestCase {
        name: "OnlineGame"
        when: windowShown
        visible: true

        function init() {
            Navigation.stack = stack
            Navigation.messageBar = messageBar
            messageBar.hide()
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
            root.width = 1000
        }

        function openPreview(viewer, rowChanges, messages) {
            const page = stack.push(onlineScreen, { gameId: "g1" }, StackView.Immediate)
            verify(page.controller.preview(root.sampleRow(rowChanges), viewer, messages === undefined ? "[]" : messages))
            waitForRendering(page)
            return page
        }

        function test_withoutABackendTheLoadErrorReplacesTheGame() {
            const page = stack.push(onlineScreen, { gameId: "g1" }, StackView.Immediate)
            tryVerify(() => !page.controller.loading)
            compare(page.header.title, "Çevrimiçi Oyun")
            const text = findChild(page, "centredText")
            verify(text.visible)
            verify(text.text.startsWith("Oyun yüklenemedi: "))
            verify(!findChild(page, "board").visible)
        }

        function test_aPlayerOnTurnMovesAndAFailedWriteOffersARetry() {
            const page = openPreview("u-ayse", {}, root.twoMessages)
            compare(page.header.title, "9×9 · Mert ile")
            compare(findChild(page, "statusLine").text, "Sıra sende")
            const pass = findChild(page, "passButton")
            verify(pass.visible && pass.enabled)
            verify(findChild(page, "resignButton").enabled)
            verify(!findChild(page, "pendingBar").visible)

            // No backend to write to: the move stays on the board, pending, with a retry.
            const board = findChild(page, "board")
            const p = board.pointCenter(6, 6)
            mouseClick(board, p.x, p.y)
            compare(page.controller.board.stoneAt(6, 6), 1)
            tryVerify(() => findChild(page, "pendingBar").visible)
            verify(findChild(page, "retryButton").visible)
            verify(!pass.enabled)
        }

        function test_aSpectatorSeesNoActionsAndMaySeeRealColours() {
            const page = openPreview("u-cem", { is_memory_mode: true })
            compare(page.header.title, "9×9 · Ayşe — Mert")
            compare(findChild(page, "statusLine").text, "Sıra Ayşe'de")
            verify(!findChild(page, "passButton").visible)
            verify(!findChild(page, "resignButton").visible)
            verify(page.controller.chips.indexOf("İzliyorsun") >= 0)
            verify(findChild(page, "board").monochrome)
            const eye = findChild(page, "realColorsButton")
            verify(eye.visible)
            mouseClick(eye)
            verify(page.controller.showRealColors)
            verify(!findChild(page, "board").monochrome)
        }

        function test_aNarrowWindowSwitchesBetweenBoardAndChat() {
            root.width = 819
            const page = openPreview("u-ayse", {}, "[]")
            const toggle = findChild(page, "chatToggle")
            verify(toggle.visible)
            verify(findChild(page, "boardSection").visible)
            verify(!findChild(page, "chatSection").visible)
            mouseClick(toggle)
            verify(findChild(page, "chatSection").visible)
            verify(!findChild(page, "boardSection").visible)
            compare(findChild(page, "chatNotice").text, "Henüz mesaj yok — ilk yazan sen ol.")

            root.width = 820
            tryVerify(() => findChild(page, "boardSection").visible && findChild(page, "chatSection").visible)
            verify(!toggle.visible)
        }

        function test_chatListsTheMessages() {
            const page = openPreview("u-ayse", {}, root.twoMessages)
            const list = findChild(page, "messageList")
            tryCompare(list, "count", 2)
            verify(!findChild(page, "chatNotice").visible)
        }

        // Rengo seats move in turn: first black, first white, second black, second white.
        function test_rengoTurnFollowsTheSeats() {
            const rengo = { is_rengo: true, black2_user_id: "u-deniz", black2_username: "Deniz",
                            white2_user_id: "u-ece", white2_username: "Ece",
                            sgf: "(;GM[1]FF[4]SZ[9]KM[6.5];B[ee];W[cc];B[gg])", current_turn: "white" }
            const ece = openPreview("u-ece", rengo)
            compare(ece.header.title, "9×9 · Ayşe+Deniz — Mert+Ece")
            compare(findChild(ece, "statusLine").text, "Sıra sende")
            verify(findChild(ece, "passButton").enabled)
            stack.clear(StackView.Immediate)
            const mert = openPreview("u-mert", rengo)
            compare(findChild(mert, "statusLine").text, "Sıra Ece'de — bekleniyor…")
            verify(!findChild(mert, "passButton").enabled)
        }

        function test_declinedInvitationIsSaid() {
            const page = openPreview("u-ayse", { status: "declined" })
            compare(page.header.title, "Çevrimiçi Oyun")
            compare(findChild(page, "centredText").text, "Davet reddedildi.")
        }

        function test_gameOverDialogLeadsToTheAnalysis() {
            const page = openPreview("u-ayse", {})
            page.controller.gameOverRequested("Beyaz kazandı (terk)")
            const dialog = findChild(page, "gameOverDialog")
            tryVerify(() => dialog.opened)
            mouseClick(findChild(dialog, "reviewButton"))
            tryCompare(stack, "depth", 2)
            verify(stack.currentItem.game !== undefined)
        }
    }
}
