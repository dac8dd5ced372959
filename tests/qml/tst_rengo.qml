import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo
import MorveloTest

Item {
    id: root
    width: 900
    height: 800

    StackView {
        id: stack
        anchors.fill: parent
    }

    MessageBar {
        id: messageBar
    }

    Component {
        id: roomsScreen
        RengoRoomsScreen { followBackend: false }
    }
    Component {
        id: hostScreen
        RengoHostScreen { roomId: "r1"; followBackend: false }
    }
    Component {
        id: setupScreen
        GameSetupScreen { name: "Ayşe" }
    }

    // A room of "rengo_rooms" hosted by Ayşe; `seats` are the names of black1, white1, black2,
    // white2 (null: empty), each user's id being "u-" and the name.
    function room(id, size, status, seats, changes) {
        const row = { id: id, host_id: "u-Ayşe", host_username: "Ayşe", board_size: size, komi: 6.5,
                      status: status, game_id: status === "active" ? "g-" + id : null,
                      created_at: "2026-12-15T14:00:00", updated_at: new Date().toISOString() }
        const names = ["black1", "white1", "black2", "white2"]
        for (let i = 0; i < 4; ++i) {
            row[names[i] + "_user_id"] = seats[i] ? "u-" + seats[i] : null
            row[names[i] + "_username"] = seats[i]
        }
        return Object.assign(row, changes || {})
    }
    function request(id, name, status, roomId, minute) {
        return { id: id, room_id: roomId || "r1", user_id: "u-" + name, username: name, status: status,
                 created_at: "2026-12-15T14:0" + (minute === undefined ? 0 : minute) + ":00" }
    }

    TestCase {
        name: "Rengo"
        when: windowShown
        visible: true

        function init() {
            Navigation.stack = stack
            Navigation.messageBar = messageBar
            messageBar.hide()
            messageBar.text = ""
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
        }

        function openRooms(rooms, requests, viewer) {
            const page = stack.push(roomsScreen, {}, StackView.Immediate)
            verify(page.controller.preview(JSON.stringify(rooms), JSON.stringify(requests), viewer))
            waitForRendering(page)
            return page
        }

        function openRoom(row, requests, viewer) {
            const page = stack.push(hostScreen, {}, StackView.Immediate)
            verify(page.controller.preview(JSON.stringify(row), JSON.stringify(requests), viewer))
            waitForRendering(page)
            return page
        }

        function trailingOf(page, roomId) {
            const card = findChild(page, "room_" + roomId)
            verify(card, roomId)
            const chip = findChild(card, "chip")
            if (chip)
                return chip.text
            if (findChild(card, "sendRequestButton"))
                return "İstek Gönder"
            if (findChild(card, "watchIcon"))
                return "watch"
            return ""
        }

        function test_roomCardsShowWhatTheUserMayDo() {
            const page = openRooms([
                root.room("active", 13, "active", ["Deniz", "Ece", "Bora", "Cem"], { host_id: "u-Deniz", host_username: "Deniz" }),
                root.room("mine", 19, "forming", ["Ayşe", null, null, null]),
                root.room("seated", 9, "forming", ["Kaan", "Ayşe", null, null], { host_id: "u-Kaan", host_username: "Kaan" }),
                root.room("full", 9, "forming", ["Kaan", "Mert", "Selin", "Okan"], { host_id: "u-Kaan", host_username: "Kaan" }),
                root.room("asked", 19, "forming", [null, "Okan", null, null], { host_id: "u-Okan", host_username: "Okan" }),
                root.room("declined", 19, "forming", [null, "Okan", null, null], { host_id: "u-Okan", host_username: "Okan" }),
                root.room("askedAgain", 19, "forming", [null, "Okan", null, null], { host_id: "u-Okan", host_username: "Okan" }),
                root.room("open", 13, "forming", [null, null, "Zeynep", null], { host_id: "u-Zeynep", host_username: "Zeynep" })
            ], [
                root.request("q1", "Ayşe", "pending", "asked"),
                root.request("q2", "Ayşe", "declined", "declined"),
                // Declined, then asked again: the newest request counts.
                root.request("q3", "Ayşe", "declined", "askedAgain", 1),
                root.request("q4", "Ayşe", "pending", "askedAgain", 2)
            ], "u-Ayşe")
            compare(trailingOf(page, "active"), "watch")
            compare(trailingOf(page, "mine"), "Yönet")
            compare(trailingOf(page, "seated"), "Katıldın")
            compare(trailingOf(page, "full"), "Dolu")
            compare(trailingOf(page, "asked"), "İstek Gönderildi")
            compare(trailingOf(page, "declined"), "Reddedildi")
            compare(trailingOf(page, "askedAgain"), "İstek Gönderildi")
            compare(trailingOf(page, "open"), "İstek Gönder")
            // A card keeps its height whatever its trailing: a sent request does not shrink it.
            for (const id of ["active", "mine", "asked", "declined"])
                compare(findChild(page, "room_" + id).height, findChild(page, "room_open").height, id)
            compare(findChild(findChild(page, "room_active"), "subtitle").text, "Oynanıyor · Deniz")
            compare(findChild(findChild(page, "room_mine"), "subtitle").text, "1/4 koltuk dolu · Ayşe kurdu")
            verify(!findChild(page, "emptyText").visible)
        }

        function test_anEmptyListInvitesToOpenARoomAndTheDialogOffersItsChoices() {
            const page = openRooms([], [], "u-Ayşe")
            const empty = findChild(page, "emptyText")
            verify(empty.visible)
            compare(empty.text, "Şu an açık bir Rengo odası yok. Sağ üstteki + ile ilk odayı sen kur.")

            mouseClick(findChild(page, "createRoomButton"))
            const dialog = findChild(page, "createDialog")
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Rengo Odası Kur")
            compare(dialog.boardSize, 19)
            compare(dialog.seatIndex, 0)
            mouseClick(findChild(dialog.contentItem, "segment_13×13"))
            mouseClick(findChild(dialog.contentItem, "segment_Beyaz"))
            compare(dialog.boardSize, 13)
            compare(dialog.seatIndex, 1)
            // No backend here: the creation fails with its prefix and the button comes back.
            mouseClick(findChild(dialog.footer, "confirmCreateButton"))
            tryVerify(() => messageBar.text.startsWith("Oda kurulamadı: "))
            verify(findChild(page, "createRoomButton").visible)
        }

        function test_sendingARequestFromACardReportsItsFailure() {
            const page = openRooms([root.room("open", 13, "forming", ["Zeynep", null, null, null],
                                              { host_id: "u-Zeynep", host_username: "Zeynep" })], [], "u-Ayşe")
            mouseClick(findChild(page, "sendRequestButton"))
            tryVerify(() => messageBar.text.startsWith("İstek gönderilemedi: "))
        }

        function test_theHostSeesSeatsRequestsAndWhenStartIsPossible() {
            const page = openRoom(root.room("r1", 19, "forming", ["Ayşe", "Mert", null, null]),
                                  [root.request("q1", "Mert", "accepted"), root.request("q2", "Deniz", "pending", "r1", 1),
                                   root.request("q3", "Bora", "declined", "r1", 2)], "u-Ayşe")
            compare(page.header.title, "19×19 Rengo")
            compare(findChild(page, "hostLine").text, "Host: Ayşe")
            compare(findChild(page, "seatsHeader").text, "Koltuklar (2/4)")
            compare(findChild(findChild(page, "seat_Siyah-1"), "seatName").text, "Ayşe")
            verify(findChild(findChild(page, "seat_Siyah-1"), "seatName").font.bold)
            compare(findChild(findChild(page, "seat_Siyah-2"), "seatName").text, "Boş")
            verify(findChild(page, "request_Deniz"))
            verify(!findChild(page, "request_Bora"))
            verify(findChild(page, "cancelRoomButton").visible)
            verify(!findChild(page, "startButton").enabled)

            // Two empty seats: the host is asked which one, in seat order.
            mouseClick(findChild(findChild(page, "request_Deniz"), "acceptButton"))
            const dialog = findChild(page, "seatDialog")
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Deniz hangi koltuğa otursun?")
            compare(dialog.seats.map(s => s.label), ["Siyah-2", "Beyaz-2"])
            mouseClick(findChild(dialog.contentItem, "seatChoice_Beyaz-2"))
            tryVerify(() => messageBar.text.startsWith("İşlem başarısız: "))
        }

        // The start button stays where it is when requests come and go.
        function test_theStartButtonStaysCentredUnderTheSeats_data() {
            return [{ tag: "no requests", requests: [] },
                    { tag: "a pending request", requests: [root.request("q2", "Deniz", "pending")] }]
        }
        function test_theStartButtonStaysCentredUnderTheSeats(data) {
            const page = openRoom(root.room("r1", 9, "forming", ["Ayşe", "Mert", null, null]), data.requests, "u-Ayşe")
            const start = findChild(page, "startButton")
            const seat = findChild(page, "seat_Siyah-1")
            fuzzyCompare(start.mapToItem(page, start.width / 2, 0).x, seat.mapToItem(page, seat.width / 2, 0).x, 1)
        }

        function test_oneEmptySeatIsUsedWithoutAskingAndAFullRoomOffersNone() {
            let page = openRoom(root.room("r1", 9, "forming", ["Ayşe", "Mert", "Deniz", null]),
                                [root.request("q2", "Bora", "pending")], "u-Ayşe")
            mouseClick(findChild(findChild(page, "request_Bora"), "acceptButton"))
            tryVerify(() => messageBar.text.startsWith("İşlem başarısız: "))
            verify(!findChild(page, "seatDialog").opened)
            stack.clear(StackView.Immediate)

            page = openRoom(root.room("r1", 9, "forming", ["Ayşe", "Mert", "Deniz", "Bora"]),
                            [root.request("q5", "Cem", "pending")], "u-Ayşe")
            const card = findChild(page, "request_Cem")
            verify(!findChild(card, "acceptButton").visible)
            verify(findChild(card, "noSeatText").visible)
            const start = findChild(page, "startButton")
            verify(start.enabled)
            mouseClick(start)
            tryVerify(() => messageBar.text.startsWith("Oyun başlatılamadı: "))
        }

        function test_cancellingAsksFirst() {
            const page = openRoom(root.room("r1", 19, "forming", ["Ayşe", null, null, null]), [], "u-Ayşe")
            compare(findChild(page, "noRequestsText").text, "Henüz istek yok.")
            mouseClick(findChild(page, "cancelRoomButton"))
            const dialog = findChild(page, "cancelDialog")
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Odayı İptal Et")
            compare(dialog.text, "Bu Rengo odası kapatılacak. Emin misin?")
            mouseClick(findChild(dialog.footer, "confirmButton"))
            tryVerify(() => messageBar.text.startsWith("İşlem başarısız: "))
        }

        function test_othersSeeTheirSeatTheirRequestOrTheJoinButton() {
            let page = openRoom(root.room("r1", 19, "forming", ["Ayşe", "Mert", null, null]), [], "u-Mert")
            verify(findChild(page, "seatReservedText").visible)
            verify(findChild(page, "leaveButton").visible)
            verify(!findChild(page, "cancelRoomButton").visible)
            verify(!findChild(page, "startButton").visible)
            verify(!findChild(page, "hostAbsentNotice").visible)
            stack.clear(StackView.Immediate)

            page = openRoom(root.room("r1", 19, "forming", ["Ayşe", null, null, null]),
                            [root.request("q1", "Deniz", "pending")], "u-Deniz")
            verify(findChild(page, "requestSentText").visible)
            verify(findChild(page, "withdrawButton").visible)
            verify(!findChild(page, "joinButton").visible)
            stack.clear(StackView.Immediate)

            // Declined: the join button is back.
            page = openRoom(root.room("r1", 19, "forming", ["Ayşe", null, null, null]),
                            [root.request("q1", "Deniz", "declined")], "u-Deniz")
            verify(!findChild(page, "requestSentText").visible)
            const join = findChild(page, "joinButton")
            verify(join.visible)
            mouseClick(join)
            tryVerify(() => messageBar.text.startsWith("İstek gönderilemedi: "))
            stack.clear(StackView.Immediate)

            // A full room offers nothing to join.
            page = openRoom(root.room("r1", 19, "forming", ["Ayşe", "Mert", "Deniz", "Bora"]), [], "u-Cem")
            verify(!findChild(page, "joinButton").visible)
            verify(!findChild(page, "requestSentText").visible)
        }

        function test_aRoomWhoseHostHasGoneMayBeClosedByThoseItKeepsWaiting() {
            const silent = { updated_at: "2026-12-15T10:00:00" }
            let page = openRoom(root.room("r1", 9, "forming", ["Ayşe", "Mert", null, null], silent), [], "u-Mert")
            verify(findChild(page, "hostAbsentNotice").visible)
            mouseClick(findChild(page, "closeAbandonedButton"))
            tryVerify(() => messageBar.text.startsWith("Oda kapatılamadı: "))
            stack.clear(StackView.Immediate)

            // Someone who neither sits nor waits is not offered it.
            page = openRoom(root.room("r1", 9, "forming", ["Ayşe", "Mert", null, null], silent), [], "u-Cem")
            verify(!findChild(page, "hostAbsentNotice").visible)
        }

        function test_aCancelledRoomSaysItIsGone() {
            const page = openRoom(root.room("r1", 19, "cancelled", ["Ayşe", null, null, null]), [], "u-Mert")
            compare(page.header.title, "Rengo Odası")
            verify(findChild(page, "goneText").visible)
            compare(findChild(page, "goneText").text, "Bu oda artık mevcut değil.")
        }

        function test_theRengoCardNeedsABackend() {
            // Tests run without a configured backend: the card asks for an account.
            const page = stack.push(setupScreen, {}, StackView.Immediate)
            waitForRendering(page)
            mouseClick(findChild(page, "card_Rengo"))
            tryVerify(() => findChild(page, "onlineRequiredDialog").opened)
            compare(stack.depth, 1)
        }
    }
}
