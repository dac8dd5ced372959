import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo
import MorveloTest

Item {
    id: root
    width: 900
    height: 900

    StackView {
        id: stack
        anchors.fill: parent
    }

    MessageBar {
        id: messageBar
    }

    Component { id: listScreen; TournamentListScreen {} }
    Component { id: setupScreen; TournamentSetupScreen {} }
    Component { id: roomScreen; TournamentRoomScreen {} }

    readonly property string at: "2026-12-15T14:00:00+00:00"

    function tournament(changes) {
        return Object.assign({ id: "t1", organizer_id: "u-org", organizer_username: "Olga", board_size: 9,
                               komi: 6.5, status: "joining", round_count: null, current_round: 0,
                               updated_at: root.at }, changes || {})
    }
    // Participants by [id, user id or null for a computer, name].
    function participants(list) {
        return list.map(p => ({ id: p[0], tournament_id: "t1", user_id: p[1], username: p[2], is_ai: p[1] === null,
                                ai_level: p[1] === null ? 3 : null, seed_rating: 1500, created_at: root.at }))
    }
    // Pairings of round 2 by [id, first, second or null, online game id or null, status].
    function pairings(list) {
        return list.map(p => ({ id: p[0], tournament_id: "t1", round_no: 2, participant1_id: p[1],
                                participant2_id: p[2], online_game_id: p[3], status: p[4],
                                winner_participant_id: null, created_at: root.at, updated_at: root.at }))
    }
    function standings(list) {
        return list.map(s => ({ participant_id: s[0], tournament_id: "t1", user_id: null, username: s[1],
                                is_ai: false, ai_level: null, seed_rating: 1500, wins: s[2], byes: 0 }))
    }
    readonly property var everyone: [["p1", "u-org", "Olga"], ["p2", "u-bora", "Bora"], ["p3", null, "Yapay Zeka (14 kyu)"],
                                      ["p4", "u-cem", "Cem"], ["p5", "u-deniz", "Deniz"]]

    TestCase {
        name: "Tournament"
        when: windowShown
        visible: true

        function init() {
            Navigation.stack = stack
            Navigation.messageBar = messageBar
            messageBar.hide()
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
        }

        function openRoom(viewer, document) {
            const page = stack.push(roomScreen, { tournamentId: "t1" }, StackView.Immediate)
            verify(page.controller.preview(JSON.stringify(Object.assign({ participants: [], standings: [], pairings: [] },
                                                                       document)), viewer))
            waitForRendering(page)
            return page
        }

        function cardTexts(page, name) {
            const texts = []
            for (let i = 0; i < 10; ++i) {
                const card = findChild(page, name)
                if (!card)
                    break
                texts.push(findChild(card, "cardTitle").text + " | " + findChild(card, "cardSubtitle").text)
                card.objectName = ""  // find the next one
            }
            return texts
        }

        function test_listShowsMyTournamentsByStatusAndTheOpenOnes() {
            const page = stack.push(listScreen, {}, StackView.Immediate)
            verify(page.controller.preview(JSON.stringify([
                root.tournament({ status: "active", round_count: null, current_round: 2 }),
                root.tournament({ id: "t2", board_size: 19, status: "finished" })]),
                JSON.stringify([Object.assign(root.tournament({ board_size: 13 }), { participant_count: 2 })])))
            waitForRendering(page)
            compare(page.header.children[0].title, "Turnuva")
            compare(cardTexts(page, "myCard"), ["9×9 Turnuva | Tur 2/? oynanıyor", "19×19 Turnuva | Bitti"])
            verify(!findChild(page, "myEmpty").visible)

            mouseClick(findChild(page, "tab_open"))
            tryCompare(findChild(page, "openList"), "visible", true)
            compare(cardTexts(page, "openCard"), ["13×13 Turnuva · Olga | 2 katılımcı — dokunup katılabilirsin"])

            // A card opens the tournament's room.
            mouseClick(findChild(page, "openCard") || findChild(page, "openList").itemAtIndex(0))
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.tournamentId, "t1")
        }

        function test_emptyListsSayWhatToDo() {
            const page = stack.push(listScreen, {}, StackView.Immediate)
            verify(page.controller.preview("[]", "[]"))
            waitForRendering(page)
            verify(findChild(page, "myEmpty").visible)
            mouseClick(findChild(page, "tab_open"))
            tryCompare(findChild(page, "openEmpty"), "visible", true)

            mouseClick(findChild(page, "newTournamentButton"))
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.controller.boardSize, 13)
        }

        function test_setupChoosesTheSizeAndSaysWhyCreatingFailed() {
            const page = stack.push(setupScreen, {}, StackView.Immediate)
            waitForRendering(page)
            const choice = findChild(page, "boardSizeChoice")
            mouseClick(choice.children[0])
            compare(page.controller.boardSize, 9)
            // No backend here: the failure is shown and the screen stays.
            mouseClick(findChild(page, "createButton"))
            tryVerify(() => messageBar.text.startsWith("Turnuva kurulamadı: "))
            verify(!page.controller.busy)
            compare(stack.depth, 1)
        }

        // The room takes the setup screen's place; it must keep working once that screen is gone
        // (a room made from the setup screen's own component stopped updating and took no clicks).
        function test_roomOfANewTournamentOutlivesTheSetupScreen() {
            const list = stack.push(listScreen, {}, StackView.Immediate)
            verify(list.controller.preview("[]", "[]"))
            mouseClick(findChild(list, "newTournamentButton"))
            tryCompare(stack, "depth", 2)
            const setup = stack.currentItem
            let setupGone = false
            setup.Component.destruction.connect(() => setupGone = true)
            setup.controller.created("t1")
            tryVerify(() => setupGone && !stack.busy, 5000)
            const room = stack.currentItem
            compare(stack.depth, 2)
            compare(room.tournamentId, "t1")

            verify(room.controller.preview(JSON.stringify({
                tournament: root.tournament(), participants: root.participants(root.everyone.slice(0, 3)),
                standings: [], pairings: [] }), "u-org"))
            tryCompare(findChild(room, "participantsHeading"), "text", "Katılımcılar (3)")
            waitForRendering(room)
            mouseClick(findChild(room, "addAiButton"))
            tryCompare(findChild(room, "aiLevelDialog"), "opened", true)
        }

        function test_organizerWithTwoEntriesCannotStartYet() {
            const page = openRoom("u-org", { tournament: root.tournament(),
                                             participants: root.participants([root.everyone[0], root.everyone[2]]) })
            compare(page.header.title, "9×9 Turnuva")
            verify(!findChild(page, "roundChip").visible)
            compare(findChild(page, "participantsHeading").text, "Katılımcılar (2)")
            const start = findChild(page, "startButton")
            verify(start.visible && !start.enabled)
            compare(start.text, "En az 3 katılımcı gerekiyor")
            verify(!findChild(page, "joinButton").visible)
            // The organizer removes computers, never her own entry.
            verify(!findChild(findChild(page, "participant_Olga"), "removeButton").visible)
            verify(findChild(findChild(page, "participant_Yapay Zeka (14 kyu)"), "removeButton").visible)
            compare(findChild(page, "participant_Olga").subtitle, "Organizatör")
            compare(findChild(page, "participant_Yapay Zeka (14 kyu)").subtitle, "Yapay zeka")

            mouseClick(findChild(page, "addAiButton"))
            const dialog = findChild(page, "aiLevelDialog")
            tryCompare(dialog, "opened", true)
            compare(dialog.level, 5)
            compare(findChild(dialog.contentItem, "aiLevelText").text, "Seviye: " + page.controller.rankLabel(5))
            mouseClick(findChild(dialog.footer, "aiCancelButton"))
            tryCompare(dialog, "visible", false)
        }

        // Others joining must not move the join button away from under the pointer.
        function test_actionsKeepTheirPlaceWhileTheListGrows() {
            const page = openRoom("u-cem", { tournament: root.tournament(),
                                             participants: root.participants(root.everyone.slice(0, 2)) })
            const join = findChild(page, "joinButton")
            verify(join.visible)
            const before = join.mapToItem(page, 0, 0).y
            verify(page.controller.preview(JSON.stringify({
                tournament: root.tournament(),
                participants: root.participants(root.everyone.filter(p => p[1] !== "u-cem")),
                standings: [], pairings: [] }), "u-cem"))
            waitForRendering(page)
            compare(findChild(page, "participantsHeading").text, "Katılımcılar (4)")
            compare(join.mapToItem(page, 0, 0).y, before)

            // A participant who is not the organizer has no actions: no empty bar either.
            verify(page.controller.preview(JSON.stringify({
                tournament: root.tournament(), participants: root.participants(root.everyone),
                standings: [], pairings: [] }), "u-cem"))
            tryCompare(findChild(page, "joiningActions"), "visible", false)
        }

        function test_organizerStartsWithThreeEntries() {
            const page = openRoom("u-org", { tournament: root.tournament(),
                                             participants: root.participants(root.everyone.slice(0, 3)) })
            const start = findChild(page, "startButton")
            verify(start.enabled)
            compare(start.text, "Turnuvayı Başlat")
        }

        function test_othersJoinOrLeaveOnlyTheirOwnEntry() {
            const entries = root.participants(root.everyone.slice(0, 3))
            let page = openRoom("u-cem", { tournament: root.tournament(), participants: entries })
            const join = findChild(page, "joinButton")
            verify(join.visible && join.enabled)
            verify(!findChild(page, "addAiButton").visible)
            verify(!findChild(page, "startButton").visible)
            verify(!findChild(findChild(page, "participant_Bora"), "removeButton").visible)
            verify(!findChild(findChild(page, "participant_Yapay Zeka (14 kyu)"), "removeButton").visible)
            stack.clear(StackView.Immediate)

            page = openRoom("u-bora", { tournament: root.tournament(), participants: entries })
            verify(!findChild(page, "joinButton").visible)
            verify(findChild(findChild(page, "participant_Bora"), "removeButton").visible)
            compare(findChild(page, "participant_Bora").subtitle, "Katılımcı")
        }

        function test_activeRoomShowsTheUsersBoardTheOtherPairingsAndStandings_data() {
            return [
                { tag: "bye", viewer: "u-deniz", board: "byeNotice", heading: "" },
                { tag: "game not created yet", viewer: "u-bora", board: "boardWaiting", heading: "Senin Tahtan · Cem" },
                { tag: "no pairing", viewer: "u-nobody-joined", board: "", heading: "" }
            ]
        }

        function test_activeRoomShowsTheUsersBoardTheOtherPairingsAndStandings(data) {
            const page = openRoom(data.viewer, {
                tournament: root.tournament({ status: "active", round_count: 3, current_round: 2 }),
                participants: root.participants(root.everyone),
                standings: root.standings([["p2", "Bora", 1], ["p1", "Olga", 1], ["p3", "Yapay Zeka (14 kyu)", 0]]),
                pairings: root.pairings([["r1", "p5", null, null, "finished"], ["r2", "p2", "p4", null, "pending"],
                                         ["r3", "p1", "p3", null, "finished"]]) })
            compare(findChild(page, "roundChip").visible, true)
            compare(findChild(page, "roundChip").text, "Tur 2/3")
            verify(findChild(page, "activeView").visible)
            verify(!findChild(page, "joiningView").visible)
            const section = findChild(page, "boardSection")
            compare(section.visible, data.board !== "")
            if (data.board !== "")
                verify(findChild(page, data.board).visible)
            compare(findChild(page, "boardHeading").visible, data.heading !== "")
            if (data.heading !== "")
                compare(findChild(page, "boardHeading").text, data.heading)
            verify(!findChild(page, "miniBoard").visible)

            const others = cardTexts(page, "otherPairing")
            verify(others.indexOf("Olga — Yapay Zeka (14 kyu) | Bitti") >= 0)
            compare(others.length, data.tag === "no pairing" ? 3 : 2)
            verify(!findChild(page, "noOtherPairings").visible)
            const rows = []
            for (let i = 0; i < 3; ++i) {
                const row = findChild(page, "standingRow")
                rows.push(row.children[0].text + row.children[1].text + row.children[2].text)
                row.objectName = ""
            }
            compare(rows, ["1.Bora1 G", "2.Olga1 G", "3.Yapay Zeka (14 kyu)0 G"])
        }

        function test_aLivePairingOpensItsGame() {
            const page = openRoom("u-org", {
                tournament: root.tournament({ status: "active", round_count: 2, current_round: 2 }),
                participants: root.participants(root.everyone),
                pairings: root.pairings([["r2", "p2", "p4", "g9", "pending"]]) })
            const card = findChild(page, "otherPairing")
            compare(card.subtitle, "Canlı — izlemek için dokun")
            verify(card.chevron)
            mouseClick(card)
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.gameId, "g9")
        }

        function test_finishedRoomNamesTheWinner() {
            let page = openRoom("u-bora", {
                tournament: root.tournament({ status: "finished", round_count: 2, current_round: 2 }),
                participants: root.participants(root.everyone),
                standings: root.standings([["p2", "Bora", 2], ["p1", "Olga", 1]]) })
            verify(findChild(page, "finishedView").visible)
            verify(findChild(page, "winnerCard").visible)
            compare(findChild(page, "winnerText").text, "Kazanan: Bora")
            verify(!findChild(page, "roundChip").visible)
            stack.clear(StackView.Immediate)

            // Without standing rows only the (empty) standings card is shown.
            page = openRoom("u-bora", { tournament: root.tournament({ status: "finished" }) })
            verify(!findChild(page, "winnerCard").visible)
            verify(findChild(findChild(page, "finishedView"), "standingsCard").visible)
        }
    }
}
