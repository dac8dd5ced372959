import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// The open rengo rooms, live: one card per room with what the user may do there, and the
// + that opens a new room.
Page {
    id: page

    // Set by previews: the controller shows given rows instead of following the backend.
    property bool followBackend: true

    readonly property RengoRoomsController controller: RengoRoomsController {
        onMessageRequested: text => Navigation.showMessage(text)
        onRoomScreenRequested: roomId => Navigation.push(hostScreen, { roomId: roomId, opener: opener })
        onGameScreenRequested: gameId => opener.open(gameId, false)
    }

    Component.onCompleted: if (followBackend) controller.open()
    Component.onDestruction: controller.close()

    // Lives as long as this screen, below the room screens that hand over to their games.
    OnlineGameOpener {
        id: opener
    }

    Component {
        id: hostScreen
        RengoHostScreen {}
    }

    header: AppBar {
        title: "Rengo"
        ToolButton {
            objectName: "createRoomButton"
            visible: !page.controller.creating
            icon.source: "qrc:/qt/qml/Morvelo/icons/plus.svg"
            ToolTip.visible: hovered
            ToolTip.text: "Rengo Odası Kur"
            onClicked: createDialog.open()
        }
        BusyIndicator {
            objectName: "creatingIndicator"
            visible: page.controller.creating
            running: visible
            implicitWidth: 40
            implicitHeight: 40
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: page.controller.loading
        running: visible
    }

    Label {
        objectName: "emptyText"
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 48)
        visible: !page.controller.loading && page.controller.rooms.length === 0
        text: "Şu an açık bir Rengo odası yok. Sağ üstteki + ile ilk odayı sen kur."
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: AppTheme.colors.onSurfaceVariant
    }

    ListView {
        id: roomList
        objectName: "roomList"
        anchors.fill: parent
        anchors.topMargin: 12
        visible: !page.controller.loading
        model: page.controller.rooms
        spacing: 8
        clip: true

        delegate: ItemDelegate {
            id: card

            required property var modelData

            objectName: "room_" + modelData.id
            x: (roomList.width - width) / 2
            width: Math.min(560, roomList.width - 32)
            padding: 14
            onClicked: page.controller.openRoom(modelData.id)

            background: Rectangle {
                radius: 12
                color: card.hovered ? AppTheme.colors.surfaceContainerHigh : AppTheme.colors.surfaceContainerLow
                border.color: AppTheme.colors.outlineVariant
            }

            contentItem: RowLayout {
                spacing: 14
                IconImage {
                    Layout.alignment: Qt.AlignVCenter
                    source: "qrc:/qt/qml/Morvelo/icons/" + (card.modelData.active ? "play" : "hourglass") + ".svg"
                    sourceSize: Qt.size(26, 26)
                    color: AppTheme.colors.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: card.modelData.title
                        font.bold: true
                        font.pixelSize: 16
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "subtitle"
                        Layout.fillWidth: true
                        text: card.modelData.subtitle
                        color: AppTheme.colors.onSurfaceVariant
                        elide: Text.ElideRight
                    }
                }
                // Every trailing gets the send button's height, so that a card keeps its
                // height when its button turns into a chip; each keeps its own size inside.
                Item {
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: trailing.implicitWidth
                    implicitHeight: Math.max(trailing.implicitHeight, sendButtonRuler.implicitHeight)
                    Loader {
                        id: trailing
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: {
                            switch (card.modelData.trailing) {
                            case "watch": return watchIcon
                            case "loadingRequest": return smallProgress
                            case "send": return sendButton
                            default: return chip
                            }
                        }
                        readonly property var room: card.modelData
                    }
                }
            }
        }
    }

    AppButton {
        id: sendButtonRuler
        visible: false
        text: "İstek Gönder"
    }

    Component {
        id: watchIcon
        IconImage {
            objectName: "watchIcon"
            source: "qrc:/qt/qml/Morvelo/icons/visibility.svg"
            sourceSize: Qt.size(24, 24)
            color: AppTheme.colors.onSurfaceVariant
        }
    }

    Component {
        id: smallProgress
        BusyIndicator {
            running: true
            implicitWidth: 28
            implicitHeight: 28
        }
    }

    Component {
        id: chip
        Rectangle {
            readonly property string text: ({
                manage: "Yönet", joined: "Katıldın", full: "Dolu",
                pending: "İstek Gönderildi", declined: "Reddedildi"
            })[parent.room.trailing]
            objectName: "chip"
            implicitWidth: chipLabel.implicitWidth + 20
            implicitHeight: 30
            radius: 8
            color: parent.room.trailing === "declined" ? AppTheme.colors.errorContainer : AppTheme.colors.secondaryContainer
            Label {
                id: chipLabel
                anchors.centerIn: parent
                text: parent.text
                color: parent.parent.room.trailing === "declined" ? AppTheme.colors.onErrorContainer
                                                                  : AppTheme.colors.onSecondaryContainer
            }
        }
    }

    Component {
        id: sendButton
        Item {
            implicitWidth: button.implicitWidth
            implicitHeight: button.implicitHeight
            AppButton {
                id: button
                objectName: "sendRequestButton"
                text: "İstek Gönder"
                enabled: !parent.parent.room.sending
                opacity: parent.parent.room.sending ? 0 : 1
                onClicked: page.controller.sendRequest(parent.parent.room.id)
            }
            BusyIndicator {
                anchors.centerIn: parent
                visible: parent.parent.room.sending
                running: visible
                implicitWidth: 28
                implicitHeight: 28
            }
        }
    }

    AppDialog {
        id: createDialog
        objectName: "createDialog"
        title: "Rengo Odası Kur"

        property int boardSize: 19
        property int seatIndex: 0

        onAboutToShow: {
            boardSize = 19
            seatIndex = 0
        }

        ColumnLayout {
            width: parent.width
            spacing: 12
            Label {
                text: "Tahta Boyutu"
                font.weight: Font.Medium
            }
            SegmentedChoice {
                objectName: "boardSizeChoice"
                Layout.fillWidth: true
                options: [{ text: "9×9", value: 9 }, { text: "13×13", value: 13 }, { text: "19×19", value: 19 }]
                currentValue: createDialog.boardSize
                onActivated: value => createDialog.boardSize = value
            }
            DialogText {
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: "Sen hangi takımda oynayacaksın? (2. koltuk arkadaşını sonra kabul ettiğin isteklerden atarsın)"
            }
            SegmentedChoice {
                objectName: "teamChoice"
                Layout.fillWidth: true
                options: [{ text: "Siyah", value: 0, stone: 1 }, { text: "Beyaz", value: 1, stone: 2 }]
                currentValue: createDialog.seatIndex
                onActivated: value => createDialog.seatIndex = value
            }
        }

        footer: DialogButtonBox {
            DialogButton {
                objectName: "cancelCreateButton"
                text: "Vazgeç"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            DialogButton {
                objectName: "confirmCreateButton"
                text: "Odayı Kur"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }

        onAccepted: page.controller.createRoom(boardSize, seatIndex)
    }
}
