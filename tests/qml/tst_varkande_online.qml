import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo

// The card variant's screen on online rows, shown through `preview` (no backend): who may act,
// what a spectator sees, and how an unwritten change is offered for a retry.
Item {
    id: root
    width: 1000
    height: 760

    StackView {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: varkandeScreen
        VarkandeGameScreen {}
    }

    OnlineGameOpener {
        id: opener
    }

    // A running variant row between Ayşe (black) and Mert (white) on 9×9, Black to move.
    function sampleRow(stateChanges) {
        const state = { boardSize: 9, komi: 6.5, cells: Array(81).fill(0), currentPlayer: 1,
                        capturesBlack: 0, capturesWhite: 0, koPoint: null, endReason: 0, winner: null,
                        finalMargin: null, deck: ["vk34", "vk32"], discard: [], handBlack: [], handWhite: [],
                        deckExhausted: false, pendingCard: null, converted: false, convertRequests: [],
                        shape: null }
        Object.assign(state, stateChanges || {})
        return JSON.stringify({
            id: "g1", board_size: 9, komi: 6.5, black_user_id: "u-ayse", white_user_id: "u-mert",
            black_username: "Ayşe", white_username: "Mert", inviter_id: "u-ayse", status: "active",
            sgf: "(;GM[1]FF[4]SZ[9]KM[6.5])", current_turn: "black", updated_at: "2026-12-15T14:00:00",
            is_varkande: true, varkande_state: state, varkande_state_version: 4
        })
    }

    TestCase {
        name: "VarkandeOnline"
        when: windowShown
        visible: true

        function init() {
            Navigation.stack = stack
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
        }

        function openPreview(viewer, stateChanges) {
            const page = stack.push(varkandeScreen, {}, StackView.Immediate)
            verify(page.controller.preview(root.sampleRow(stateChanges), viewer))
            waitForRendering(page)
            return page
        }

        function test_theOpenerShowsAVariantRowOnThisScreenWithoutALocalGame() {
            opener.open("g1", true)
            const page = stack.currentItem
            compare(page.onlineGameId, "g1")
            verify(page.controller.online)
            // No backend here: the load error replaces the game; no local game was started.
            tryVerify(() => !page.controller.loading)
            verify(!page.controller.started)
            compare(page.header.title, "Varkande (Çevrimiçi)")
            const text = findChild(page, "centredText")
            verify(text.visible)
            verify(text.text.startsWith("Oyun yüklenemedi: "))
            verify(!findChild(page, "board").visible)
        }

        function test_offTurnOnlyTheConvertButtonWorks() {
            const page = openPreview("u-mert")
            compare(page.header.title, "Varkande (Çevrimiçi)")
            compare(findChild(page, "status").text, "Rakibin sırası (Siyah oynayacak)")
            for (const name of ["drawButton", "normalMoveButton", "passButton", "resignButton"])
                verify(!findChild(page, name).enabled, name)
            verify(!findChild(page, "board").interactive)
            verify(!findChild(page, "convertRow").visible)
            compare(findChild(page, "convertText").text,
                    "İkiniz de onaylarsanız tahtanın bu hâliyle normal Go maçına dönebilirsiniz.")
            const convert = findChild(page, "convertButton")
            compare(convert.text, "Normal Oyuna Dön")
            verify(convert.enabled)

            // No backend to write to: the request stays on screen, pending, with a retry.
            mouseClick(convert)
            verify(page.controller.whiteAsksConvert)
            compare(convert.text, "İsteği Geri Çek")
            verify(findChild(page, "pendingBar").visible)
            verify(findChild(page, "retryButton").visible)
            compare(findChild(page, "status").text, "Hamlen gönderilmeyi bekliyor…")
            verify(!convert.enabled)
        }

        function test_onTurnThePlayerActsAndSeesTheOpponentsRequest() {
            const page = openPreview("u-ayse", { convertRequests: [2], handBlack: ["vk33"] })
            compare(findChild(page, "status").text, "Sıra sende (Siyah)")
            for (const name of ["drawButton", "normalMoveButton", "passButton", "resignButton"])
                verify(findChild(page, name).enabled, name)
            verify(findChild(page, "board").interactive)
            verify(findChild(page, "hand_vk33").enabled)
            compare(findChild(page, "convertText").text,
                    "Rakip normal oyuna dönmeyi istiyor — onaylarsan tahtanın bu hâliyle devam eder.")
            verify(!findChild(page, "watchingChip").visible)
            verify(!findChild(page, "pendingBar").visible)

            mouseClick(findChild(page, "normalMoveButton"))
            const board = findChild(page, "board")
            const p = board.pointCenter(4, 4)
            mouseClick(board, p.x, p.y)
            compare(page.controller.board.stoneAt(4, 4), 1)
            verify(findChild(page, "pendingBar").visible)
            verify(!findChild(page, "drawButton").enabled)
        }

        function test_aSpectatorWatchesWithoutActions() {
            const page = openPreview("u-cem", { handWhite: ["vk33"] })
            verify(findChild(page, "watchingChip").visible)
            compare(findChild(page, "status").text, "Siyah oynayacak")
            for (const name of ["drawButton", "normalMoveButton", "passButton", "resignButton", "hand_vk33"])
                verify(!findChild(page, name).enabled, name)
            verify(!findChild(page, "board").interactive)
            verify(!findChild(page, "onlineConvertRow").visible)
            verify(!findChild(page, "convertRow").visible)
        }

        function test_aFinishedGameShowsItsResultAndDisablesEverything() {
            const page = openPreview("u-ayse", { endReason: 2, winner: 2, currentPlayer: 2 })
            compare(findChild(page, "status").text, "Beyaz kazandı (rakip terk etti)")
            verify(!findChild(page, "resignButton").enabled)
            verify(!findChild(page, "onlineConvertRow").visible)
        }
    }
}
