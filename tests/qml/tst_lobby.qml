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

    MessageBar {
        id: messageBar
    }

    Component {
        id: lobbyScreen
        LobbyChatScreen { name: "Ayşe" }
    }

    // A row of "online_games" with Ayşe (u-ayse) as black unless `changes` say otherwise.
    function gameRow(id, changes) {
        return Object.assign({
            id: id, board_size: 19, komi: 6.5, black_user_id: "u-ayse", white_user_id: "u-mert",
            black_username: "Ayşe", white_username: "Mert", inviter_id: "u-ayse", status: "active",
            sgf: "(;GM[1]FF[4]SZ[19]KM[6.5])", current_turn: "black", updated_at: "2026-12-15T14:00:00"
        }, changes)
    }
    function challengeRow(id, changes) {
        return Object.assign({
            id: id, host_id: "u-deniz", host_username: "Deniz", board_size: 9, komi: 6.5, status: "open",
            created_at: "2026-12-15T13:00:00"
        }, changes)
    }

    readonly property var sampleLobby: ({
        viewerId: "u-ayse",
        users: [{ user_id: "u-ayse", username: "Ayşe", rating: 1620 },
                { user_id: "u-mert", username: "Mert", rating: 1540 },
                { user_id: "u-zey", username: "zeynep", rating: 1500 }],
        myGames: [
            gameRow("out", { board_size: 9, sgf: "(;GM[1]FF[4]SZ[9]KM[6.5])", status: "invited", is_private: true }),
            gameRow("in", { status: "invited", inviter_id: "u-zey", white_user_id: "u-zey",
                            white_username: "zeynep", is_ranked: true }),
            gameRow("simul", { status: "invited", inviter_id: "u-mert", simul_session_id: "s1", simul_board_no: 2 }),
            gameRow("run", { white_user_id: "u-can", white_username: "Can", current_turn: "white",
                             sgf: "(;GM[1]FF[4]SZ[19]KM[6.5];B[pd])", is_memory_mode: true }),
            gameRow("mine", { white_user_id: "u-can", white_username: "Can", is_varkande: false }),
            gameRow("gone", { status: "declined" }),
            gameRow("over", { status: "finished", result_text: "B+R" })],
        challenges: [challengeRow("c-mine", { host_id: "u-ayse", host_username: "Ayşe", board_size: 19, is_varkande: true }),
                     challengeRow("c-deniz", { is_memory_mode: true })],
        publicGames: [gameRow("p1", { black_user_id: "u-ece", black_username: "Ece", white_user_id: "u-fatih",
                                      white_username: "Fatih", is_ranked: true }),
                      gameRow("p2", { black_user_id: "u-ece", black_username: "Ece", white_user_id: "u-gul",
                                      white_username: "Gül", status: "finished", result_text: "Beyaz +3.5 puan" }),
                      gameRow("p3", { black_user_id: "u-ece", black_username: "Ece", white_user_id: "u-gul",
                                      white_username: "Gül", status: "finished" })],
        messages: [{ id: "m1", user_id: "u-mert", username: "Mert", content: "Selam!", created_at: "2026-12-15T14:01:00" }]
    })

    TestCase {
        name: "Lobby"
        when: windowShown
        visible: true

        function init() {
            Navigation.stack = stack
            Navigation.messageBar = messageBar
            messageBar.hide()
        }

        function cleanup() {
            for (const name of ["inviteDialog", "openChallengeDialog"]) {
                const dialog = stack.currentItem ? findChild(stack.currentItem, name) : null
                if (dialog)
                    dialog.close()
            }
            stack.clear(StackView.Immediate)
            root.width = 1000
        }

        function openLobby(data) {
            const page = stack.push(lobbyScreen, {}, StackView.Immediate)
            verify(page.controller.preview(JSON.stringify(data === undefined ? root.sampleLobby : data)))
            waitForRendering(page)
            return page
        }

        function cardsOf(page, strip) {
            const list = findChild(findChild(page, strip), "cards")
            list.forceLayout()
            const cards = []
            for (let i = 0; i < list.count; ++i)
                cards.push(list.itemAtIndex(i))
            return cards
        }

        // The card, scrolled into view.
        function shownCard(page, strip, index) {
            const list = findChild(findChild(page, strip), "cards")
            list.positionViewAtIndex(index, ListView.Contain)
            list.forceLayout()
            waitForRendering(list)
            return list.itemAtIndex(index)
        }

        function texts(cards) {
            return cards.map(c => findChild(c, "cardTitle").text + " | " + findChild(c, "cardSubtitle").text)
        }

        function test_withoutABackendTheChatSaysWhy() {
            const page = stack.push(lobbyScreen, {}, StackView.Immediate)
            tryVerify(() => !page.controller.chatLoading)
            const notice = findChild(page, "chatNotice")
            verify(notice.visible)
            verify(notice.text.startsWith("Sohbet yüklenemedi. Supabase projende \"lobby_messages\" tablosu henüz kurulmamış olabilir.\n\nHata: "), notice.text)
            compare(page.header.title, "Sohbet Odası")
        }

        function test_stripsListTheirCards() {
            const page = openLobby()
            compare(texts(cardsOf(page, "myGamesStrip")), [
                "Mert (9×9) | Davetin bekleniyor… · Özel",
                "zeynep (19×19) | Seni davet etti · Dereceli",
                "Mert (19×19) | Seni UBŞ'ye davet etti",
                "Can (19×19) | Sırada: Can · Tek Renk",
                "Can (19×19) | Sıra sende!"])
            compare(texts(cardsOf(page, "openChallengesStrip")), [
                "Ayşe (19×19) | Senin ilanın — rakip bekleniyor · Varkande",
                "Deniz (9×9) | Katılım bekliyor · Tek Renk"])
            compare(texts(cardsOf(page, "publicGamesStrip")), [
                "Ece – Fatih (19×19) | Aktif · Dereceli",
                "Ece – Gül (19×19) | Beyaz +3.5 puan",
                "Ece – Gül (19×19) | Bitti"])

            const [outgoing, incoming] = cardsOf(page, "myGamesStrip")
            verify(findChild(outgoing, "cancelInviteButton").visible)
            verify(!findChild(outgoing, "acceptButton").visible)
            verify(findChild(incoming, "acceptButton").visible && findChild(incoming, "declineButton").visible)
            const [own, other] = cardsOf(page, "openChallengesStrip")
            verify(findChild(own, "removeChallengeButton").visible && !findChild(own, "joinButton").visible)
            verify(findChild(other, "joinButton").visible && !findChild(other, "removeChallengeButton").visible)
            compare(findChild(page, "onlineChipText").text, "3 çevrimiçi")
            compare(findChild(page, "onlineTitle").text, "Çevrimiçi (3)")
        }

        function test_emptyListsHideTheirStrips() {
            const page = openLobby({ viewerId: "u-ayse" })
            for (const strip of ["myGamesStrip", "openChallengesStrip", "publicGamesStrip"])
                verify(!findChild(page, strip).visible, strip)
            verify(findChild(page, "onlineSidebarEmpty").visible)
            compare(findChild(page, "onlineSidebarEmpty").text, "Henüz kimse yok.")
            compare(findChild(page, "chatNotice").text, "Henüz mesaj yok — ilk yazan sen ol.")
            root.width = 600
            tryVerify(() => findChild(page, "onlineStrip").visible)
            verify(findChild(page, "onlineStripEmpty").visible)
            compare(findChild(page, "onlineStripEmpty").text, "Henüz kimse çevrimiçi değil.")
        }

        function test_signedOutSeesNoOwnGames() {
            const data = Object.assign({}, root.sampleLobby, { viewerId: "" })
            const page = openLobby(data)
            verify(!findChild(page, "myGamesStrip").visible)
            verify(findChild(page, "publicGamesStrip").visible)
        }

        // At 700 and more the sidebar stands beside the chat; below, the chips strip replaces it.
        function test_layoutBreakpoint_data() {
            return [{ tag: "700", width: 700, wide: true }, { tag: "699", width: 699, wide: false }]
        }
        function test_layoutBreakpoint(data) {
            root.width = data.width
            const page = openLobby()
            compare(page.width, data.width)
            compare(findChild(page, "onlineSidebar").visible, data.wide)
            compare(findChild(page, "onlineStrip").visible, !data.wide)
        }

        function test_iAmMarkedAndCannotBeInvited() {
            const page = openLobby()
            const me = findChild(page, "tile_Ayşe")
            verify(me)
            verify(!findChild(me, "inviteButton").visible)
            verify(findChild(findChild(page, "tile_Mert"), "inviteButton").visible)
            const tiles = page.controller.onlineUsers
            compare(tiles.map(u => u.name), ["Ayşe (sen)", "Mert", "zeynep"])
            compare(tiles.map(u => u.ratingText), ["1620 puan", "1540 puan", "1500 puan"])

            root.width = 600
            tryVerify(() => findChild(page, "onlineStrip").visible)
            compare(tiles.map(u => u.chipLabel), ["Ayşe (sen)", "Mert · 1540", "zeynep · 1500"])
            const dialog = findChild(page, "inviteDialog")
            mouseClick(findChild(page, "chip_Ayşe"))
            wait(50)
            verify(!dialog.visible)
            mouseClick(findChild(page, "chip_Mert"))
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Mert adlı kullanıcıyı davet et")
        }

        function test_inviteDialogTiesRankedToTheSizeAndMode() {
            const page = openLobby()
            mouseClick(findChild(findChild(page, "tile_Mert"), "inviteButton"))
            const dialog = findChild(page, "inviteDialog")
            tryVerify(() => dialog.opened)
            const choice = dialog.choice
            const ranked = findChild(findChild(dialog, "rankedOption"), "switch")
            const oneColor = findChild(findChild(dialog, "oneColorOption"), "switch")
            verify(ranked.enabled)
            verify(findChild(dialog, "privateOption").visible)
            compare(findChild(dialog, "acceptChoice").text, "Davet Gönder")

            mouseClick(ranked)
            verify(choice.ranked)
            mouseClick(findChild(dialog, "choice_13×13"))
            verify(!choice.ranked)
            verify(!ranked.enabled)
            compare(findChild(dialog, "rankedOption").subtitle, "Sadece 19×19 tahtada mümkün")
            mouseClick(findChild(dialog, "choice_19×19"))
            verify(!choice.ranked)
            verify(ranked.enabled)
            compare(findChild(dialog, "rankedOption").subtitle, "Kazanana/kaybedene göre puanların güncellenir")

            // Varkande hides and resets ranked and one-colour, keeps private.
            mouseClick(ranked)
            mouseClick(oneColor)
            mouseClick(findChild(findChild(dialog, "privateOption"), "switch"))
            verify(choice.ranked && choice.oneColor && choice.isPrivate)
            mouseClick(findChild(dialog, "choice_Varkande"))
            verify(!choice.ranked && !choice.oneColor && choice.isPrivate)
            verify(!findChild(dialog, "rankedOption").visible)
            verify(!findChild(dialog, "oneColorOption").visible)
            verify(findChild(dialog, "privateOption").visible)
            verify(findChild(dialog, "varkandeText").visible)
            mouseClick(findChild(dialog, "choice_Standart Go"))
            verify(!choice.varkande && !choice.ranked && choice.isPrivate)

            // Without a backend the invitation fails with its prefix.
            mouseClick(findChild(dialog, "acceptChoice"))
            tryVerify(() => messageBar.shown)
            verify(messageBar.text.startsWith("Davet gönderilemedi: "), messageBar.text)
        }

        function test_openChallengeDialogHasNoPrivacy() {
            const page = openLobby()
            const dialog = findChild(page, "openChallengeDialog")
            mouseClick(findChild(page, "postChallengeButton"))
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Açık Oyun Kur")
            verify(!findChild(dialog, "privateOption").visible)
            compare(findChild(dialog, "oneColorOption").subtitle, "Oyun bitene kadar taşlar iki tarafa da aynı renk görünür.")
            compare(findChild(dialog, "acceptChoice").text, "İlanı Yayınla")
            // A dialog opened again starts from its defaults.
            mouseClick(findChild(dialog, "choice_9×9"))
            mouseClick(findChild(dialog, "cancelChoice"))
            tryVerify(() => !dialog.visible)
            mouseClick(findChild(page, "postChallengeButton"))
            tryVerify(() => dialog.opened)
            compare(dialog.choice.boardSize, 19)
            mouseClick(findChild(dialog, "acceptChoice"))
            tryVerify(() => messageBar.shown)
            verify(messageBar.text.startsWith("Açık oyun kurulamadı: "), messageBar.text)
        }

        function test_actionsWithoutABackendSayWhich_data() {
            return [
                { tag: "join", strip: "openChallengesStrip", card: 1, button: "joinButton",
                  prefix: "Katılamadın — başka biri az önce katılmış olabilir: " },
                { tag: "remove", strip: "openChallengesStrip", card: 0, button: "removeChallengeButton", prefix: "Kaldırılamadı: " },
                { tag: "accept", strip: "myGamesStrip", card: 1, button: "acceptButton", prefix: "İşlem başarısız: " },
                { tag: "decline", strip: "myGamesStrip", card: 1, button: "declineButton", prefix: "İşlem başarısız: " },
                { tag: "cancel", strip: "myGamesStrip", card: 0, button: "cancelInviteButton", prefix: "İptal edilemedi: " },
            ]
        }
        function test_actionsWithoutABackendSayWhich(data) {
            const page = openLobby()
            mouseClick(findChild(cardsOf(page, data.strip)[data.card], data.button))
            tryVerify(() => messageBar.shown)
            verify(messageBar.text.startsWith(data.prefix), messageBar.text)
            compare(stack.depth, 1)
        }

        function test_watchingAGameOpensItsScreen() {
            const page = openLobby()
            mouseClick(findChild(cardsOf(page, "publicGamesStrip")[0], "watchButton"))
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.gameId, "p1")
            stack.pop(StackView.Immediate)
            mouseClick(findChild(shownCard(page, "myGamesStrip", 3), "goToGameButton"))
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.gameId, "run")
        }

        function test_chatShowsTheMessages() {
            const page = openLobby()
            tryCompare(findChild(page, "messageList"), "count", 1)
            verify(!findChild(page, "chatNotice").visible)
        }
    }
}
