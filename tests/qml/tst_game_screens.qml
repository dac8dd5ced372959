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
        id: gameScreen
        LocalGameScreen {}
    }
    Component {
        id: analysisScreen
        AnalysisScreen {}
    }
    Component {
        id: myGamesScreen
        MyGamesScreen {}
    }
    Component {
        id: setupScreen
        GameSetupScreen { name: "Ayşe" }
    }

    readonly property var twoPlayers: ({ boardSize: 9, komi: 6.5, handicap: [], opponent: "humanVsHuman",
                                         aiLevel: 1, aiColor: 2, mainTimeSeconds: 0, byoYomiSeconds: 0,
                                         byoYomiPeriods: 0, format: 0, playerName: "Ayşe" })

    TestCase {
        name: "GameScreens"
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
            root.width = 1000
            root.height = 800
        }

        function openGame() {
            const page = stack.push(gameScreen, { setup: root.twoPlayers }, StackView.Immediate)
            waitForRendering(page)
            return page
        }

        function tap(page, x, y) {
            const board = findChild(page, "board")
            const p = board.pointCenter(x, y)
            mouseClick(board, p.x, p.y)
        }

        function test_tapPlacesAStoneAndButtonsFollow() {
            const page = openGame()
            compare(page.header.title, "9×9 · Komi 6.5")
            verify(!findChild(page, "undoButton").enabled)
            tap(page, 2, 3)
            compare(page.controller.board.stoneAt(2, 3), 1)
            compare(findChild(page, "moveCount").text, "Hamle 1")
            verify(findChild(page, "undoButton").enabled)
            mouseClick(findChild(page, "undoButton"))
            compare(page.controller.board.stoneAt(2, 3), 0)
            mouseClick(findChild(page, "passButton"))
            mouseClick(findChild(page, "passButton"))
            tryVerify(() => findChild(page, "gameOverDialog").opened)
            // The engine's look at the dead stones follows the result in the dialog.
            const deadStones = findChild(page, "deadStoneText")
            tryCompare(deadStones, "text", "Yapay zekâya göre tahtada ölü taş yok.", 60000)
            verify(deadStones.visible)
            verify(!findChild(page, "passButton").enabled)
            verify(!findChild(page, "resignButton").enabled)
        }

        // A message shown while the game's buttons are in use covers none of them, and
        // "İşarete Dön" pressed meanwhile takes the game back to the mark.
        function test_messageBarLeavesTheControlsFree_data() {
            return [{ tag: "wide", width: 1000, height: 800 }, { tag: "narrow", width: 600, height: 520 },
                    { tag: "smallest", width: 360, height: 480 }]
        }

        function test_messageBarLeavesTheControlsFree(data) {
            root.width = data.width
            root.height = data.height
            const teaching = Object.assign({}, root.twoPlayers, { format: 1 })
            const page = stack.push(gameScreen, { setup: teaching }, StackView.Immediate)
            waitForRendering(page)
            mouseClick(findChild(page, "markButton"))
            tap(page, 2, 2)
            tap(page, 6, 6)
            const returnButton = findChild(page, "returnButton")
            verify(returnButton.enabled)

            Navigation.showMessage("SGF kaydedildi: /home/ayse/Documents/morvelo-20250305-090700.sgf")
            verify(messageBar.shown)
            const bar = messageBar.mapToItem(root, 0, 0, messageBar.width, messageBar.height)
            for (const name of ["passButton", "undoButton", "resignButton", "markButton", "returnButton", "board"]) {
                const control = findChild(page, name)
                const box = control.mapToItem(root, 0, 0, control.width, control.height)
                const overlaps = box.x < bar.x + bar.width && bar.x < box.x + box.width
                              && box.y < bar.y + bar.height && bar.y < box.y + box.height
                verify(!overlaps, name + " at " + JSON.stringify(box) + " lies under the message at " + JSON.stringify(bar))
            }
            mouseClick(returnButton)
            compare(page.controller.moveCount, 0)
            verify(messageBar.shown)
        }

        function test_passIsShownAndResignAsksFirst() {
            const page = openGame()
            mouseClick(findChild(page, "passButton"))
            compare(findChild(page, "passNotice").text, "Siyah pas geçti")
            tap(page, 4, 4)
            compare(findChild(page, "passNotice").text, "")

            const dialog = findChild(page, "resignDialog")
            mouseClick(findChild(page, "resignButton"))
            tryVerify(() => dialog.opened)
            mouseClick(findChild(dialog, "cancelButton"))
            tryVerify(() => !dialog.visible)
            verify(page.controller.running)
            mouseClick(findChild(page, "resignButton"))
            tryVerify(() => dialog.opened)
            mouseClick(findChild(dialog, "confirmButton"))
            tryVerify(() => !page.controller.running)
        }

        function test_analysisToggleIsDisabledBeforeTheAnalysis() {
            const game = openGame()
            tap(game, 2, 2)
            tap(game, 6, 6)
            const page = stack.push(analysisScreen, { game: game.controller.gameForAnalysis() }, StackView.Immediate)
            waitForRendering(page)
            const toggle = findChild(page, "suggestionToggle")
            verify(!toggle.enabled)
            compare(findChild(page, "positionLabel").text, "2 / 2")
            verify(!findChild(page, "next").enabled)
            verify(findChild(page, "previous").enabled)
            mouseClick(findChild(page, "analyseButton"))
            tryVerify(() => page.controller.analysed, 60000)
            verify(toggle.enabled)
            verify(!findChild(page, "analyseButton").visible)
            waitForRendering(page)
            const board = findChild(page, "board")
            const boardHeight = board.height
            mouseClick(toggle)
            verify(page.controller.suggestionsShown)
            waitForRendering(page)
            compare(board.height, boardHeight, "the suggestion legend must not resize the board")
        }

        // The deep analysis shows its progress, can be stopped, and once run offers its own
        // view beside the review.
        function test_deepAnalysisRunsStopsAndSwitchesViews() {
            const game = openGame()
            tap(game, 2, 2)
            tap(game, 6, 6)
            tap(game, 0, 8)
            const page = stack.push(analysisScreen, { game: game.controller.gameForAnalysis() }, StackView.Immediate)
            waitForRendering(page)
            const start = findChild(page, "deepAnalyseButton")
            verify(start.visible)
            verify(!findChild(page, "viewChoice").visible)
            mouseClick(start)
            verify(page.controller.deepAnalysing)
            verify(!start.visible)
            verify(findChild(page, "deepProgressBar").visible)
            compare(findChild(page, "deepProgressText").text.indexOf("Derin analiz ediliyor… %"), 0)
            mouseClick(findChild(page, "deepCancelButton"))
            verify(!page.controller.deepAnalysing)
            tryVerify(() => start.visible)

            mouseClick(start)
            tryVerify(() => page.controller.deepAnalysed, 60000)
            waitForRendering(page)
            verify(!start.visible)
            verify(!findChild(page, "deepProgressBar").visible)
            const views = findChild(page, "viewChoice")
            verify(views.visible)
            verify(page.controller.deepView)
            verify(findChild(page, "chartArea").visible)
            verify(findChild(page, "ownershipSummary").text.startsWith("Son konum tahmini: "))
            verify(!findChild(page, "board").territory.isNull)
            compare(findChild(page, "moveList").count, 3)

            mouseClick(findChild(views, "segment_Analiz"))
            verify(!page.controller.deepView)
            verify(!findChild(page, "chartArea").visible)
            verify(!findChild(page, "ownershipSummary").visible)
            verify(findChild(page, "board").territory.isNull)
            mouseClick(findChild(views, "segment_Derin analiz"))
            verify(page.controller.deepView)
        }

        // The analysis opens on the last move, and its row is in view although the list is
        // much longer than the panel.
        function test_moveListShowsTheSelectedMoveOnOpening() {
            const game = openGame()
            for (let i = 0; i < 40; ++i)
                game.controller.tapPoint(i % 9, Math.floor(i / 9))
            compare(game.controller.moveCount, 40)
            const page = stack.push(analysisScreen, { game: game.controller.gameForAnalysis() }, StackView.Immediate)
            waitForRendering(page)
            const list = findChild(page, "moveList")
            tryVerify(() => {
                const row = findChild(list, "moveRow_40")
                if (!row)
                    return false
                const y = row.mapToItem(list, 0, 0).y
                return y >= 0 && y + row.height <= list.height + 0.5
            }, 5000, "move 40 is out of view")
        }

        // In the smallest window the application allows, every control of the game and
        // analysis screens stays inside the page with some size of its own.
        function test_screensFitTheSmallestWindow_data() {
            return [
                { tag: "game, teaching format", analysis: false,
                  controls: ["blackBadge", "whiteBadge", "statusLine", "board", "blackBowl", "whiteBowl",
                             "passButton", "undoButton", "resignButton", "markButton", "returnButton"] },
                { tag: "analysis", analysis: true,
                  controls: ["board", "toStart", "previous", "positionLabel", "next", "toEnd", "moveList"] },
            ]
        }

        function test_screensFitTheSmallestWindow(data) {
            root.width = 360
            root.height = 480
            const teaching = Object.assign({}, root.twoPlayers, { format: 1 })
            let page = stack.push(gameScreen, { setup: teaching }, StackView.Immediate)
            tap(page, 2, 2)
            if (data.analysis)
                page = stack.push(analysisScreen, { game: page.controller.gameForAnalysis() }, StackView.Immediate)
            waitForRendering(page)
            for (const name of data.controls) {
                const control = findChild(page, name)
                const box = control.mapToItem(page, 0, 0, control.width, control.height)
                verify(control.visible && control.width > 0 && control.height > 0, name + " has no size")
                verify(box.x >= 0 && box.y >= 0 && box.x + box.width <= page.width + 0.5
                       && box.y + box.height <= page.height + 0.5,
                       name + " at " + JSON.stringify(box) + " leaves the page")
            }
        }

        function test_deleteAsksFirst() {
            const game = openGame()
            const id = game.controller.recordId
            const file = AppEnvironment.documentsFolder + "/games/" + id + ".json"
            tryVerify(() => TestSupport.fileExists(file), 60000)
            stack.clear(StackView.Immediate)

            const page = stack.push(myGamesScreen, {}, StackView.Immediate)
            tryVerify(() => !page.controller.loading, 60000)
            compare(page.controller.runningRows.length, 1)
            waitForRendering(page)

            const dialog = findChild(page, "deleteDialog")
            page.askToDelete(id)
            tryVerify(() => dialog.opened)
            mouseClick(findChild(dialog, "cancelButton"))
            tryVerify(() => !dialog.visible)
            verify(TestSupport.fileExists(file))
            compare(page.controller.runningRows.length, 1)

            const menuButton = findChild(page, "menu_0")
            mouseClick(menuButton)
            const menu = page.rowMenu
            tryVerify(() => menu.opened)
            compare(menu.itemAt(0).text, "SGF olarak indir")
            const deleteItem = menu.itemAt(1)
            compare(deleteItem.text, "Sil")
            waitForRendering(deleteItem)
            mouseClick(deleteItem)
            tryVerify(() => dialog.opened)
            mouseClick(findChild(dialog, "confirmButton"))
            tryVerify(() => !TestSupport.fileExists(file), 60000)
            tryCompare(page.controller, "runningEmptyText", "Devam eden bir oyunun yok.\nAna ekrandan \"Yeni Oyun\" ile başla.", 60000)
        }

        function test_setupCardsOpenTheirScreens() {
            const page = stack.push(setupScreen, {}, StackView.Immediate)
            waitForRendering(page)
            mouseClick(findChild(page, "card_UBŞ"))
            const dialog = findChild(page, "onlineRequiredDialog")
            tryVerify(() => dialog.opened)
            compare(stack.depth, 1)
            dialog.close()
            tryVerify(() => !dialog.visible)

            mouseClick(findChild(page, "card_Eğitici"))
            compare(stack.depth, 2)
            compare(stack.currentItem.controller.format, 1)
            compare(stack.currentItem.name, "Ayşe")
            stack.pop(StackView.Immediate)

            findChild(page, "card_Varkande").clicked()
            compare(stack.depth, 2)
            verify(stack.currentItem.controller.toString().indexOf("VarkandeSetupController") >= 0)
        }

        function test_onlineTabShowsItsEmptyText() {
            const page = stack.push(myGamesScreen, {}, StackView.Immediate)
            waitForRendering(page)
            mouseClick(findChild(page, "tab_online"))
            tryVerify(() => findChild(page, "onlineTab").visible)
            verify(findChild(page, "onlineEmptyText").visible)
            verify(findChild(page, "onlineEmptyText").text.startsWith("Henüz çevrimiçi bir oyunun yok."))
        }
    }
}
