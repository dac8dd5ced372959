import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo
import MorveloTest

Item {
    id: root
    width: 900
    height: 760

    StackView {
        id: stack
        anchors.fill: parent
    }

    MessageBar {
        id: messageBar
    }

    Component { id: listScreen; SimulListScreen {} }
    Component { id: setupScreen; SimulSetupScreen {} }
    Component { id: hostScreen; SimulHostScreen {} }

    function session(id, changes) {
        return Object.assign({ id: id, host_id: "u-host", host_username: "Ayşe", board_size: 13, komi: 6.5,
                               status: "active", host_color: "black", created_at: "2026-12-15T14:00:00" }, changes || {})
    }
    // An online board of the session "s1": Ayşe (black) against `opponent`.
    function board(no, opponent, changes) {
        return Object.assign({ id: "g" + no, board_size: 13, komi: 6.5, black_user_id: "u-host",
                               white_user_id: "u-" + opponent, black_username: "Ayşe", white_username: opponent,
                               inviter_id: "u-host", status: "active", sgf: "(;GM[1]FF[4]SZ[13]KM[6.5])",
                               current_turn: "black", updated_at: "2026-12-15T14:00:00",
                               simul_session_id: "s1", simul_board_no: no }, changes || {})
    }
    // A computer board of "s1", the computer White at `level`.
    function record(no, sgf, finished, result) {
        return { id: "r" + no, createdAt: "2026-12-15T14:00:00", updatedAt: "2026-12-15T14:00:00", boardSize: 13,
                 komi: 6.5, handicapStones: [], opponent: "humanVsAi", aiLevel: 3, aiColor: "white",
                 mainTimeSeconds: 0, byoYomiSeconds: 0, byoYomiPeriods: 0, finished: finished,
                 resultText: result, sgf: sgf, blackName: "Ayşe", whiteName: "Yapay Zeka", gameType: "Go",
                 simulSessionId: "s1", simulBoardNo: no, tournamentPairingId: null }
    }

    TestCase {
        name: "Simul"
        when: windowShown
        visible: true

        function init() {
            Navigation.stack = stack
            Navigation.messageBar = messageBar
            messageBar.hide()
            messageBar.text = ""
            AppEnvironment.documentsFolder = TestSupport.newDocumentsFolder()
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
        }

        function texts(page, name) {
            const list = findChild(page, name)
            const result = []
            for (let i = 0; i < list.count; ++i) {
                list.currentIndex = i
                result.push(list.currentItem.modelData)
            }
            return result
        }

        function openHost(sessionChanges, boards, records, viewer) {
            const page = stack.push(hostScreen, { sessionId: "s1", preview: true }, StackView.Immediate)
            verify(page.controller.preview(JSON.stringify(root.session("s1", sessionChanges)), JSON.stringify(boards),
                                           JSON.stringify(records), viewer === undefined ? "u-host" : viewer))
            waitForRendering(page)
            return page
        }

        // The list: cards with counts as they come, the question before a second session.
        function test_listShowsSessionsAndAsksBeforeANewOne() {
            const page = stack.push(listScreen, { name: "Ayşe", preview: true }, StackView.Immediate)
            verify(page.controller.preview(JSON.stringify([root.session("s2", { board_size: 9 }),
                                                           root.session("s1", { status: "finished" })]), { s1: 4 }))
            waitForRendering(page)
            verify(!findChild(page, "emptyState").visible)
            const cards = texts(page, "sessionList")
            compare(cards.map(c => c.title), ["9×9 UBŞ", "13×13 UBŞ"])
            compare(cards.map(c => c.subtitle), ["Devam ediyor · …", "Bitti · 4 tahta"])

            mouseClick(findChild(page, "newSessionButton"))
            const dialog = findChild(page, "newSessionDialog")
            tryVerify(() => dialog.opened)
            compare(findChild(page, "newSessionQuestion").text.split("\n")[0], "Devam eden bir UBŞ oturumun var (9×9).")
            mouseClick(findChild(dialog.footer, "cancelButton"))
            tryVerify(() => !dialog.visible)
            compare(stack.depth, 1)

            mouseClick(findChild(page, "newSessionButton"))
            tryVerify(() => dialog.opened)
            mouseClick(findChild(dialog.footer, "confirmButton"))
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.header.title, "UBŞ Başlat")
            compare(stack.currentItem.name, "Ayşe")
        }

        function test_anEmptyListSaysHowToStartAndOpensTheSetupAtOnce() {
            const page = stack.push(listScreen, { name: "Ayşe", preview: true }, StackView.Immediate)
            verify(page.controller.preview("[]", {}))
            verify(findChild(page, "emptyState").visible)
            mouseClick(findChild(page, "newSessionButton"))
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.header.title, "UBŞ Başlat")
        }

        function test_withoutABackendTheListSaysWhy() {
            const page = stack.push(listScreen, { name: "Ayşe" }, StackView.Immediate)
            tryVerify(() => !page.controller.loading)
            verify(findChild(page, "loadError").visible)
            verify(findChild(page, "loadError").text.startsWith("UBŞ oturumları yüklenemedi: "))
        }

        // The setup: colour in the text, the people offered without the host, the button's count.
        function test_setupOffersOthersAndCountsTheTicked() {
            const users = JSON.stringify([{ user_id: "u-host", username: "Ayşe" }, { user_id: "u-cem", username: "cem" },
                                          { user_id: "u-mert", username: "Mert" }])
            const page = stack.push(setupScreen, { name: "Ayşe", previewUsers: users }, StackView.Immediate)
            waitForRendering(page)
            verify(findChild(page, "introText").text.indexOf("her tahtada sen siyah olacaksın") > 0)
            mouseClick(findChild(page, "segment_Beyaz"))
            verify(page.controller.hostWhite)
            verify(findChild(page, "introText").text.indexOf("her tahtada sen beyaz olacaksın") > 0)
            compare(page.controller.boardSize, 13)
            mouseClick(findChild(page, "segment_9×9"))
            compare(page.controller.boardSize, 9)

            verify(!findChild(page, "user_Ayşe"))
            const cem = findChild(page, "user_cem")
            verify(cem)
            // The check box closes the row, after the name.
            compare(cem.indicator.x + cem.indicator.width, cem.width - cem.rightPadding)
            const start = findChild(page, "startButton")
            compare(start.text, "UBŞ'yi Başlat (rakip sonra eklenir)")
            mouseClick(cem)
            compare(start.text, "UBŞ Başlat (1 kişi)")
            mouseClick(findChild(page, "user_Mert"))
            compare(start.text, "UBŞ Başlat (2 kişi)")
            compare(page.picker.checkedUsers().map(u => u.username), ["cem", "Mert"])

            // No backend: the failure is told and the screen stays.
            mouseClick(start)
            tryVerify(() => messageBar.text.startsWith("UBŞ başlatılamadı: "))
            verify(start.enabled)
            compare(stack.depth, 1)
        }

        function test_setupWithNobodyOnlineStillStarts() {
            const page = stack.push(setupScreen, { name: "Ayşe", previewUsers: "[]" }, StackView.Immediate)
            compare(findChild(page, "emptyLine0").text, "Şu an davet edilebilecek çevrimiçi kimse yok.")
            compare(findChild(page, "emptyLine1").text,
                    "Sorun değil — aşağıdan UBŞ'yi yine de başlatabilirsin, rakip(ler) sonra katılır.")
            verify(findChild(page, "startButton").enabled)
        }

        // A started session takes the setup screen's place, and its host screen keeps working
        // once the setup screen is gone.
        function test_startedSessionReplacesTheSetupWithALiveHostScreen() {
            const list = stack.push(listScreen, { name: "Ayşe", preview: true }, StackView.Immediate)
            verify(list.controller.preview("[]", {}))
            mouseClick(findChild(list, "newSessionButton"))
            tryCompare(stack, "depth", 2)
            const setup = stack.currentItem
            tryCompare(stack, "busy", false)
            setup.controller.sessionStarted("s1")
            tryVerify(() => stack.currentItem !== setup && stack.currentItem.sessionId === "s1")
            const host = stack.currentItem
            tryCompare(stack, "busy", false)
            wait(0)  // the replaced screen is destroyed from the event loop
            compare(stack.depth, 2)
            verify(host.controller.preview(JSON.stringify(root.session("s1")), JSON.stringify([root.board(1, "Mert")]),
                                           "[]", "u-host"))
            compare(host.header.title, "UBŞ — 1 tahta")
            verify(findChild(host, "addComputerButton").enabled)
        }

        // The host screen: both kinds of board in one list by number, the turn chip, the cards.
        function test_hostListsBoardsByNumberWithTheirStates() {
            const page = openHost({}, [root.board(1, "Mert"),
                                       root.board(2, "Cem", { status: "declined" }),
                                       root.board(4, "Deniz", { status: "finished", result_text: "Siyah +Terk" }),
                                       root.board(5, "Ece", { status: "invited" }),
                                       root.board(6, "Naz", { current_turn: "white" })],
                                  [root.record(3, "(;GM[1]FF[4]SZ[13]KM[6.5];B[gg];W[dd])", false, null),
                                   root.record(7, "(;GM[1]FF[4]SZ[13]KM[6.5])", true, "Beyaz +Terk")])
            compare(page.header.title, "UBŞ — 7 tahta")
            const chip = findChild(page, "turnChip")
            verify(chip.visible)
            compare(findChild(page, "turnChipText").text, "2 tahtada sıra sende")
            const cards = texts(page, "boardList")
            compare(cards.map(c => c.title), ["Tahta 1 · Mert (13×13)", "Tahta 2 · Cem (13×13)",
                                              "Tahta 3 · Yapay Zeka (" + page.controller.rankLabel(3) + ") (13×13)",
                                              "Tahta 4 · Deniz (13×13)", "Tahta 5 · Ece (13×13)",
                                              "Tahta 6 · Naz (13×13)",
                                              "Tahta 7 · Yapay Zeka (" + page.controller.rankLabel(3) + ") (13×13)"])
            compare(cards.map(c => c.subtitle), ["Sıra sende!", "Davet reddedildi",
                                                 "Devam ediyor — dokunup oynayabilirsin", "Siyah +Terk",
                                                 "Davet bekleniyor…", "Sırada: Naz", "Beyaz +Terk"])
            compare(cards.map(c => c.icon), ["play", "close", "robot", "flag", "hourglass", "hourglass", "flag"])
            compare(cards[1].tone, "error")
            verify(findChild(page, "inviteButton").enabled)
            verify(findChild(page, "addComputerButton").enabled)

            // An online board opens the online game screen, a computer board the local one.
            const list = findChild(page, "boardList")
            list.currentIndex = 0
            mouseClick(list.currentItem)
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.gameId, "g1")
            stack.pop(StackView.Immediate)
            list.currentIndex = 2
            mouseClick(list.currentItem)
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.controller.recordId, "r3")
            compare(stack.currentItem.controller.moveCount, 2)
        }

        function test_anEmptySessionSaysHowToBegin() {
            const page = openHost({ host_color: "white" }, [], [])
            verify(findChild(page, "emptyState").visible)
            verify(!findChild(page, "turnChip").visible)
            compare(page.header.title, "UBŞ — 0 tahta")
        }

        // "Yapay Zeka Ekle": the level dialog, then a new computer board on the local game screen,
        // listed when that screen closes.
        function test_addingAComputerBoardPlaysItAndListsIt() {
            const page = openHost({ host_color: "white" }, [root.board(1, "Mert", { status: "declined" })], [])
            mouseClick(findChild(page, "addComputerButton"))
            const dialog = findChild(page, "levelDialog")
            tryVerify(() => dialog.opened)
            compare(findChild(dialog, "levelText").text, "Seviye: " + page.controller.rankLabel(5))
            findChild(dialog, "levelSlider").value = 2
            compare(findChild(dialog, "levelText").text, "Seviye: " + page.controller.rankLabel(2))
            mouseClick(findChild(dialog.footer, "addButton"))
            tryCompare(stack, "depth", 2)
            const game = stack.currentItem
            compare(game.controller.title, "13×13 · Komi 6.5")
            // The host plays White: the computer, Black, moves first.
            tryCompare(game.controller, "moveCount", 1, 10000)
            stack.pop(StackView.Immediate)
            compare(page.header.title, "UBŞ — 2 tahta")
            const cards = texts(page, "boardList")
            compare(cards[1].title, "Tahta 2 · Yapay Zeka (" + page.controller.rankLabel(2) + ") (13×13)")
            compare(findChild(page, "turnChipText").text, "1 tahtada sıra sende")
        }

        // "Rakip Davet Et": the sheet offers the online people not yet invited, nor the host.
        function test_inviteSheetLeavesOutThoseAlreadyInvited() {
            const page = openHost({}, [root.board(1, "Mert", { status: "declined" })], [])
            mouseClick(findChild(page, "inviteButton"))
            const sheet = findChild(page, "inviteSheet")
            tryVerify(() => sheet.opened)
            const button = findChild(sheet.contentItem, "sheetButton")
            compare(button.text, "Kapat")
            verify(findChild(sheet.contentItem, "emptyLine0").visible)
            sheet.picker.preview(JSON.stringify([{ user_id: "u-host", username: "Ayşe" },
                                                 { user_id: "u-Mert", username: "Mert" },
                                                 { user_id: "u-cem", username: "cem" }]))
            verify(!findChild(sheet.contentItem, "user_Ayşe"))
            verify(!findChild(sheet.contentItem, "user_Mert"))
            const cem = findChild(sheet.contentItem, "user_cem")
            // The sheet grows to its new content before the row takes clicks.
            waitForRendering(sheet.contentItem)
            mouseClick(cem)
            compare(button.text, "Davet Et (1)")
            mouseClick(button)
            tryVerify(() => !sheet.visible)
        }
    }
}
