import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// One simul session for its host: the boards against people and against the computer in one
// list, the boards waiting for the host's move, and the two ways to add a board.
Page {
    id: page

    required property string sessionId
    // Previews show given rows instead of the backend's.
    property bool preview: false
    readonly property alias inviteSheet: inviteSheet

    readonly property SimulHostController controller: SimulHostController {
        sessionId: page.sessionId
        documentsFolder: AppEnvironment.documentsFolder
        onMessageRequested: text => Navigation.showMessage(text)
    }

    Component.onCompleted: if (!preview) controller.open()
    Component.onDestruction: controller.close()

    Component { id: localGameScreen; LocalGameScreen {} }
    OnlineGameOpener { id: opener }

    // Plays a computer board on the local game screen; its record comes back when it closes.
    function playComputerBoard(properties) {
        const screen = Navigation.push(localGameScreen, properties)
        screen.StackView.removed.connect(() => page.controller.computerBoardClosed(screen.controller.currentRecord))
    }

    function openBoard(card) {
        if (card.online)
            opener.open(card.gameId, card.isVarkande)
        else
            playComputerBoard({ record: controller.computerBoard(card.recordId) })
    }

    header: AppBar {
        title: page.controller.title
        Rectangle {
            objectName: "turnChip"
            anchors.verticalCenter: parent.verticalCenter
            visible: page.controller.turnCount > 0
            implicitWidth: chipRow.implicitWidth + 20
            implicitHeight: 32
            radius: 8
            color: AppTheme.colors.tertiaryContainer
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 6
                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/qt/qml/Morvelo/icons/bell.svg"
                    sourceSize: Qt.size(18, 18)
                    color: AppTheme.colors.onTertiaryContainer
                }
                Label {
                    objectName: "turnChipText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.controller.turnCount + " tahtada sıra sende"
                    color: AppTheme.colors.onTertiaryContainer
                }
            }
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: page.controller.loading
        running: visible
    }

    ColumnLayout {
        objectName: "content"
        anchors.fill: parent
        anchors.margins: 16
        visible: !page.controller.loading
        spacing: 12

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 560
            spacing: 12
            AppButton {
                objectName: "inviteButton"
                Layout.fillWidth: true
                enabled: page.controller.sessionLoaded && !page.controller.inviting
                text: "Rakip Davet Et"
                icon.source: "qrc:/qt/qml/Morvelo/icons/person.svg"
                onClicked: inviteSheet.open()
            }
            AppButton {
                objectName: "addComputerButton"
                Layout.fillWidth: true
                enabled: page.controller.sessionLoaded && !page.controller.inviting
                text: "Yapay Zeka Ekle"
                icon.source: "qrc:/qt/qml/Morvelo/icons/robot.svg"
                onClicked: {
                    levelSlider.value = 5
                    levelDialog.open()
                }
            }
        }

        ColumnLayout {
            objectName: "emptyState"
            Layout.fillWidth: true
            Layout.topMargin: 32
            visible: page.controller.boards.length === 0
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: "Bu UBŞ oturumunda henüz hiç tahta yok."
                font.pixelSize: 16
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Label {
                Layout.fillWidth: true
                text: "Yukarıdan bir rakip davet et ya da bir yapay zeka tahtası ekleyerek başla."
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Item { Layout.fillHeight: true }
        }

        ListView {
            id: boardList
            objectName: "boardList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.controller.boards.length > 0
            clip: true
            spacing: 8
            model: page.controller.boards
            delegate: ItemDelegate {
                id: card
                required property var modelData
                required property int index
                objectName: "board" + index
                width: Math.min(560, boardList.width)
                x: (boardList.width - width) / 2
                padding: 12
                onClicked: page.openBoard(modelData)
                readonly property color toneColor: modelData.tone === "error" ? AppTheme.colors.error
                                                 : modelData.tone === "primary" ? AppTheme.colors.primary
                                                 : AppTheme.colors.onSurfaceVariant
                background: Rectangle {
                    radius: 12
                    color: card.hovered ? AppTheme.colors.surfaceContainerHigh : AppTheme.colors.surfaceContainerLow
                    border.color: AppTheme.colors.outlineVariant
                }
                contentItem: RowLayout {
                    spacing: 16
                    IconImage {
                        objectName: "boardIcon"
                        source: "qrc:/qt/qml/Morvelo/icons/" + card.modelData.icon + ".svg"
                        sourceSize: Qt.size(28, 28)
                        color: card.toneColor
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "boardTitle"
                            Layout.fillWidth: true
                            text: card.modelData.title
                            font.pixelSize: 16
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                        }
                        Label {
                            objectName: "boardSubtitle"
                            Layout.fillWidth: true
                            text: card.modelData.subtitle
                            color: card.modelData.tone === "" ? AppTheme.colors.onSurfaceVariant : card.toneColor
                            elide: Text.ElideRight
                        }
                    }
                    IconImage {
                        source: "qrc:/qt/qml/Morvelo/icons/chevron_right.svg"
                        sourceSize: Qt.size(24, 24)
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
            }
        }
    }

    AppDialog {
        id: levelDialog
        objectName: "levelDialog"
        title: "Yapay Zeka Tahtası Ekle"
        ColumnLayout {
            width: parent.width
            spacing: 8
            Label {
                objectName: "levelText"
                text: "Seviye: " + page.controller.rankLabel(Math.round(levelSlider.value))
            }
            Slider {
                id: levelSlider
                objectName: "levelSlider"
                Layout.fillWidth: true
                from: 1
                to: 9
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: 5
                ToolTip.visible: pressed
                ToolTip.text: page.controller.rankLabel(Math.round(value))
            }
        }
        footer: DialogButtonBox {
            DialogButton {
                objectName: "cancelButton"
                text: "Vazgeç"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            DialogButton {
                objectName: "addButton"
                text: "Ekle"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: {
            const setup = page.controller.newComputerBoard(Math.round(levelSlider.value))
            if (setup.boardSize !== undefined)
                page.playComputerBoard({ setup: setup })
        }
    }

    Drawer {
        id: inviteSheet
        objectName: "inviteSheet"
        edge: Qt.BottomEdge
        width: page.width
        height: Math.min(page.height * 0.8, sheetColumn.implicitHeight + 32)
        readonly property SimulOpponentPicker picker: SimulOpponentPicker {
            myName: page.controller.inviterName
            onMessageRequested: text => Navigation.showMessage(text)
        }
        background: Rectangle {
            color: AppTheme.colors.surfaceContainerLow
            radius: 28
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.radius
                color: parent.color
            }
        }
        onAboutToShow: {
            picker.excludedIds = page.controller.invitedIds()
            if (!page.preview)
                picker.open()
        }
        onClosed: picker.close()

        ColumnLayout {
            id: sheetColumn
            width: Math.min(560, parent.width - 32)
            x: (parent.width - width) / 2
            y: 16
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: "Rakip Davet Et"
                font.pixelSize: 22
                horizontalAlignment: Text.AlignHCenter
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(opponentList.implicitHeight, page.height * 0.8 - 140)
                contentWidth: availableWidth
                SimulOpponentList {
                    id: opponentList
                    objectName: "sheetOpponentList"
                    width: parent.width
                    picker: inviteSheet.picker
                    emptyLines: ["Şu an davet edilebilecek çevrimiçi kimse yok."]
                }
            }
            FilledButton {
                objectName: "sheetButton"
                Layout.fillWidth: true
                text: inviteSheet.picker.checkedCount === 0 ? "Kapat" : "Davet Et (" + inviteSheet.picker.checkedCount + ")"
                onClicked: {
                    const users = inviteSheet.picker.checkedUsers()
                    inviteSheet.close()
                    page.controller.invite(users)
                }
            }
        }
    }
}
