import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// One rengo room: its four seats for everyone; the join requests, start and cancel for its
// host; leaving or asking to join for the others. Hands over to the game once it starts.
Page {
    id: page

    required property string roomId
    // Opens the game in place of this screen; given by the rooms screen, which outlives it.
    property OnlineGameOpener opener: ownOpener
    // Set by previews: the controller shows given rows instead of following the backend.
    property bool followBackend: true

    readonly property RengoHostController controller: RengoHostController {
        roomId: page.roomId
        onMessageRequested: text => Navigation.showMessage(text)
        onGameScreenRequested: gameId => Qt.callLater(() => page.opener.replace(gameId, false))
        onCloseRequested: Navigation.back()
        onSeatChoiceRequested: (requestId, title, seats) => {
            seatDialog.requestId = requestId
            seatDialog.title = title
            seatDialog.seats = seats
            seatDialog.open()
        }
    }

    Component.onCompleted: if (followBackend) controller.open()
    Component.onDestruction: controller.close()

    OnlineGameOpener {
        id: ownOpener
    }

    header: AppBar {
        title: page.controller.title
        ToolButton {
            objectName: "cancelRoomButton"
            visible: page.controller.role === "host" && !page.controller.gone && !page.controller.loading
            enabled: page.controller.canCancel
            icon.source: "qrc:/qt/qml/Morvelo/icons/close.svg"
            ToolTip.visible: hovered
            ToolTip.text: "Odayı İptal Et"
            onClicked: cancelDialog.open()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: page.controller.loading
        running: visible
    }

    Label {
        objectName: "goneText"
        anchors.centerIn: parent
        visible: page.controller.gone
        text: "Bu oda artık mevcut değil."
        color: AppTheme.colors.onSurfaceVariant
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        visible: !page.controller.loading && !page.controller.gone

        ColumnLayout {
            width: Math.min(560, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            spacing: 10

            Item { Layout.preferredHeight: 8 }
            Label {
                objectName: "hostLine"
                Layout.fillWidth: true
                text: page.controller.hostLine
                font.pixelSize: 16
            }
            Label {
                objectName: "seatsHeader"
                Layout.fillWidth: true
                Layout.topMargin: 6
                text: page.controller.seatsHeader
                font.pixelSize: 16
                font.weight: Font.Medium
            }
            // Repeated rows sit in a Column, not in the layout: Qt 6.4's layouts can read a
            // delegate the Repeater has just destroyed when the model changes.
            Column {
                Layout.fillWidth: true
                spacing: 10
                Repeater {
                    model: page.controller.seats
                    delegate: SeatTile {}
                }
            }

            // The host's view.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 10
                spacing: 8
                visible: page.controller.role === "host"

                Label {
                    // Filling the width keeps this column, and the start button centred in it,
                    // as wide as the seats whether or not requests are listed.
                    Layout.fillWidth: true
                    text: "Katılma İstekleri"
                    font.pixelSize: 16
                    font.weight: Font.Medium
                }
                Label {
                    objectName: "noRequestsText"
                    visible: page.controller.requests.length === 0
                    text: "Henüz istek yok."
                    color: AppTheme.colors.onSurfaceVariant
                }
                Column {
                    Layout.fillWidth: true
                    visible: page.controller.requests.length > 0
                    spacing: 8
                    Repeater {
                        model: page.controller.requests
                        delegate: RequestCard {}
                    }
                }
                FilledButton {
                    objectName: "startButton"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    text: "Oyunu Başlat"
                    icon.source: "qrc:/qt/qml/Morvelo/icons/play.svg"
                    enabled: page.controller.canStart
                    onClicked: page.controller.start()
                }
            }

            // A seated player's view.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 10
                spacing: 10
                visible: page.controller.role === "seated"
                Label {
                    objectName: "seatReservedText"
                    Layout.fillWidth: true
                    text: "Koltuğun ayrıldı — host diğer koltukları doldurup oyunu başlatınca burada başlayacak."
                    wrapMode: Text.Wrap
                }
                AppButton {
                    objectName: "leaveButton"
                    kind: AppButton.Text
                    text: "Odadan Ayrıl"
                    enabled: !page.controller.busy
                    onClicked: page.controller.leaveRoom()
                }
            }

            // Everyone else.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 10
                spacing: 10
                visible: page.controller.role === "other"
                Label {
                    objectName: "requestSentText"
                    Layout.fillWidth: true
                    visible: page.controller.myRequestPending
                    text: "Katılma isteğin gönderildi, host cevaplayınca burada göreceksin."
                    wrapMode: Text.Wrap
                }
                AppButton {
                    objectName: "withdrawButton"
                    visible: page.controller.myRequestPending
                    kind: AppButton.Text
                    text: "İsteği Geri Al"
                    enabled: !page.controller.busy
                    onClicked: page.controller.withdrawRequest()
                }
                RowLayout {
                    visible: page.controller.canSendRequest
                    spacing: 10
                    FilledButton {
                        objectName: "joinButton"
                        text: "Katılma İsteği Gönder"
                        enabled: !page.controller.sending
                        onClicked: page.controller.sendRequest()
                    }
                    BusyIndicator {
                        visible: page.controller.sending
                        running: visible
                        implicitWidth: 32
                        implicitHeight: 32
                    }
                }
            }

            // The host has gone: the people it keeps waiting may close the room.
            Rectangle {
                objectName: "hostAbsentNotice"
                Layout.fillWidth: true
                Layout.topMargin: 10
                visible: page.controller.hostAbsent
                implicitHeight: absentColumn.implicitHeight + 24
                radius: 12
                color: AppTheme.colors.errorContainer
                ColumnLayout {
                    id: absentColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    Label {
                        Layout.fillWidth: true
                        text: "Host birkaç dakikadır odada görünmüyor; oyun başlamayabilir. İstersen odayı kapatabilirsin."
                        wrapMode: Text.Wrap
                        color: AppTheme.colors.onErrorContainer
                    }
                    AppButton {
                        objectName: "closeAbandonedButton"
                        destructive: true
                        text: "Odayı Kapat"
                        enabled: !page.controller.busy
                        onClicked: page.controller.closeAbandonedRoom()
                    }
                }
            }
            Item { Layout.preferredHeight: 16 }
        }
    }

    component SeatTile: Rectangle {
        id: tile
        required property var modelData
        objectName: "seat_" + modelData.label
        width: parent ? parent.width : 0
        implicitHeight: 52
        radius: 12
        color: modelData.mine ? AppTheme.colors.primaryContainer : AppTheme.colors.surfaceContainerLow
        border.color: modelData.mine ? AppTheme.colors.primary : AppTheme.colors.outlineVariant

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 14
            Rectangle {
                objectName: "seatStone"
                implicitWidth: 20
                implicitHeight: 20
                radius: 10
                color: tile.modelData.black ? AppTheme.colors.onSurface : "transparent"
                border.width: 2
                border.color: AppTheme.colors.onSurface
            }
            Label {
                Layout.preferredWidth: 80
                text: tile.modelData.label
                color: AppTheme.colors.onSurfaceVariant
            }
            Label {
                objectName: "seatName"
                Layout.fillWidth: true
                text: tile.modelData.name
                font.bold: tile.modelData.mine
                color: tile.modelData.empty ? AppTheme.colors.onSurfaceVariant
                                                     : (tile.modelData.mine ? AppTheme.colors.onPrimaryContainer
                                                                                      : AppTheme.colors.onSurface)
                elide: Text.ElideRight
            }
        }
    }

    component RequestCard: Rectangle {
        id: requestCard
        required property var modelData
        objectName: "request_" + modelData.name
        width: parent ? parent.width : 0
        implicitHeight: 56
        radius: 12
        color: AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: page.controller.hasEmptySeat ? 8 : 16
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: requestCard.modelData.name
                elide: Text.ElideRight
            }
            AppButton {
                objectName: "acceptButton"
                visible: page.controller.hasEmptySeat
                enabled: !page.controller.busy
                text: "Kabul Et"
                onClicked: page.controller.accept(requestCard.modelData.id)
            }
            AppButton {
                objectName: "declineButton"
                visible: page.controller.hasEmptySeat
                enabled: !page.controller.busy
                kind: AppButton.Text
                destructive: true
                text: "Reddet"
                onClicked: page.controller.decline(requestCard.modelData.id)
            }
            Label {
                objectName: "noSeatText"
                visible: !page.controller.hasEmptySeat
                text: "Koltuk yok"
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }

    ConfirmDialog {
        id: cancelDialog
        objectName: "cancelDialog"
        title: "Odayı İptal Et"
        text: "Bu Rengo odası kapatılacak. Emin misin?"
        confirmText: "İptal Et"
        onConfirmed: page.controller.cancelRoom()
    }

    AppDialog {
        id: seatDialog
        objectName: "seatDialog"

        property string requestId
        property var seats: []

        Column {
            width: parent.width
            spacing: 6
            Repeater {
                model: seatDialog.seats
                delegate: AppButton {
                    required property var modelData
                    objectName: "seatChoice_" + modelData.label
                    width: parent ? parent.width : 0
                    kind: AppButton.Text
                    text: modelData.label
                    onClicked: {
                        seatDialog.close()
                        page.controller.acceptInto(seatDialog.requestId, modelData.seat)
                    }
                }
            }
        }
    }
}
