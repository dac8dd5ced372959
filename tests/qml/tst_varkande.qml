import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo

Item {
    id: root
    width: 1000
    height: 760

    StackView {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: setupScreen
        VarkandeSetupScreen {}
    }

    // A state document on an empty 9×9 board with Black to move; `extra` overrides keys.
    function documentWith(extra) {
        const doc = { boardSize: 9, komi: 6.5, cells: Array(81).fill(0), currentPlayer: 1,
                      capturesBlack: 0, capturesWhite: 0, koPoint: null, endReason: 0, winner: null,
                      finalMargin: null, deck: ["vk34", "vk32"], discard: [], handBlack: [], handWhite: [],
                      deckExhausted: false, pendingCard: null, converted: false, convertRequests: [],
                      shape: null }
        Object.assign(doc, extra)
        return JSON.stringify(doc)
    }

    TestCase {
        name: "VarkandeScreens"
        when: windowShown
        visible: true

        property var page
        property var board

        function init() {
            Navigation.stack = stack
            stack.push(setupScreen, {}, StackView.Immediate)
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
        }

        function startGame(sizeText) {
            if (sizeText)
                mouseClick(findChild(stack.currentItem, "segment_" + sizeText))
            mouseClick(findChild(stack.currentItem, "startButton"))
            tryCompare(stack, "depth", 2)
            tryCompare(stack, "busy", false)
            page = stack.currentItem
            board = findChild(page, "board")
            waitForRendering(page, 1000)
        }

        function tap(x, y) {
            const p = board.pointCenter(x, y)
            mouseClick(board, p.x, p.y)
        }

        function test_setupStartsTheChosenSize() {
            startGame("9×9")
            compare(page.controller.board.size, 9)
            compare(page.header.title, "Varkande")
            compare(findChild(page, "deckCount").text, "35 kart kaldı")
        }

        function test_tapNeedsAChoiceThenArmedTapPlays() {
            startGame()
            compare(page.controller.board.size, 13)
            tap(3, 3)
            compare(findChild(page, "message").text, "Önce \"Kart Çek\" ya da \"Normal Hamle\" seçmelisin.")
            compare(page.controller.board.stoneAt(3, 3), 0)
            mouseClick(findChild(page, "normalMoveButton"))
            compare(findChild(page, "normalMoveButton").text, "Tahtaya Dokun")
            tap(3, 3)
            compare(page.controller.board.stoneAt(3, 3), 1)
            compare(findChild(page, "status").text, "Beyaz oynayacak")
        }

        function test_tapDuringAShapeCardLaysTheShapePoint() {
            startGame()
            verify(page.controller.startFromDocument(root.documentWith({ pendingCard: "vk08" })))
            verify(findChild(page, "pendingBanner").visible)
            tap(4, 4)
            compare(page.controller.board.stoneAt(4, 4), 1)
            verify(findChild(page, "shapeBanner").visible)
            verify(!findChild(page, "pendingBanner").visible)
            verify(!findChild(page, "confirmShapeButton").enabled)
            tap(4, 5)
            verify(findChild(page, "confirmShapeButton").enabled)
            mouseClick(findChild(page, "confirmShapeButton"))
            verify(!findChild(page, "shapeBanner").visible)
            compare(findChild(page, "status").text, "Beyaz oynayacak")
        }

        function test_revealOffersKeepingAfterTheTurn() {
            startGame()
            verify(page.controller.startFromDocument(root.documentWith({ deck: ["vk32", "vk34"] })))
            mouseClick(findChild(page, "drawButton"))
            const dialog = findChild(page, "revealDialog")
            tryCompare(dialog, "opened", true)
            verify(!dialog.turned)
            tryCompare(dialog, "turned", true)
            const keep = findChild(dialog.contentItem, "keepButton")
            verify(keep.visible)
            verify(!findChild(dialog.contentItem, "okButton").visible)
            mouseClick(keep)
            tryCompare(dialog, "opened", false)
            verify(findChild(page, "hand_vk32") !== null)
            compare(findChild(page, "status").text, "Beyaz oynayacak")
        }

        function test_convertChipsAndHeldCardChips() {
            startGame()
            verify(page.controller.startFromDocument(root.documentWith({ handBlack: ["vk33"] })))
            mouseClick(findChild(page, "hand_vk33"))
            compare(page.controller.pendingCardId, "vk33")
            verify(findChild(page, "pendingBanner").visible)
            verify(!findChild(page, "drawButton").enabled)

            mouseClick(findChild(page, "convertWhite"))
            verify(page.controller.whiteAsksConvert)
            mouseClick(findChild(page, "convertBlack"))
            compare(page.header.title, "Varkande · Normal Go")
            verify(!findChild(page, "convertRow").visible)
            verify(!findChild(page, "deckCount").visible)
            verify(!findChild(page, "drawButton").visible)
        }

        function test_captureCardConfirmWaitsForTwoStones() {
            startGame()
            const cells = Array(81).fill(0)
            cells[2 + 2 * 9] = 1
            cells[5 + 5 * 9] = 2
            cells[6 + 6 * 9] = 2
            verify(page.controller.startFromDocument(root.documentWith({ cells: cells, pendingCard: "vk30" })))
            const confirm = findChild(page, "confirmSelectionButton")
            waitForRendering(page)
            const confirmAt = confirm.mapToItem(root, 0, 0)
            tap(2, 2)
            compare(findChild(page, "message").text, "Rakip taşı seçmelisin.")
            tap(5, 5)
            // The cleared message leaves "Onayla" where the mouse is heading.
            compare(findChild(page, "message").text, "")
            waitForRendering(page)
            compare(confirm.mapToItem(root, 0, 0), confirmAt)
            verify(!confirm.enabled)
            compare(findChild(page, "selectionCount").text, "1/2 seçildi")
            tap(6, 6)
            verify(confirm.enabled)
            mouseClick(confirm)
            compare(page.controller.board.stoneAt(5, 5), 0)
            compare(page.controller.board.stoneAt(6, 6), 0)
        }

        // A local game lives only on its screen: leaving it while it runs asks first, and
        // resigning asks too.
        function test_leavingARunningGameAsksFirst() {
            startGame("9×9")
            Navigation.back()
            compare(stack.depth, 1, "an untouched game is left at once")
            tryCompare(stack, "busy", false)
            startGame("9×9")
            mouseClick(findChild(page, "normalMoveButton"))
            tap(4, 4)
            const leave = findChild(page, "leaveDialog")
            Navigation.back()
            tryVerify(() => leave.opened)
            compare(stack.depth, 2)
            mouseClick(findChild(leave, "cancelButton"))
            tryVerify(() => !leave.visible)
            compare(stack.depth, 2)

            const resign = findChild(page, "resignDialog")
            mouseClick(findChild(page, "resignButton"))
            tryVerify(() => resign.opened)
            mouseClick(findChild(resign, "cancelButton"))
            tryVerify(() => !resign.visible)
            verify(page.controller.running)

            Navigation.back()
            tryVerify(() => leave.opened)
            mouseClick(findChild(leave, "confirmButton"))
            tryCompare(stack, "depth", 1)
            tryCompare(stack, "busy", false)
        }

        // Closing the window is leaving too: it asks, stays open on "Vazgeç" and closes on "Çık".
        function test_closingTheWindowOverARunningGameAsksFirst() {
            const appWindow = createTemporaryObject(closableWindow, root)
            Navigation.window = appWindow
            startGame("9×9")
            mouseClick(findChild(page, "normalMoveButton"))
            tap(4, 4)
            const leave = findChild(page, "leaveDialog")
            appWindow.close()
            tryVerify(() => leave.opened)
            verify(appWindow.visible)
            mouseClick(findChild(leave, "cancelButton"))
            tryVerify(() => !leave.visible)
            verify(appWindow.visible)

            appWindow.close()
            tryVerify(() => leave.opened)
            mouseClick(findChild(leave, "confirmButton"))
            tryVerify(() => !appWindow.visible)
            compare(stack.depth, 2, "the game stays on screen until the window is gone")
            Navigation.window = null
        }
    }

    Component {
        id: closableWindow
        Window {
            width: 100
            height: 100
            visible: true
            onClosing: close => close.accepted = Navigation.mayCloseWindow()
        }
    }
}
