import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvelo

// One online game for its players and spectators: status, board, bowls, the players' actions
// and the game's chat, side by side on wide windows and switched on narrow ones.
Page {
    id: page

    required property string gameId
    readonly property bool wide: width >= 820
    property bool chatOpen: false
    readonly property Item messageArea: boardSection
    readonly property var chips: controller.loading || controller.loadError || controller.closedText ? []
                                                                                                 : controller.chips

    readonly property OnlineGameController controller: OnlineGameController {
        gameId: page.gameId
        onMessageRequested: text => Navigation.showMessage(text)
        onGameOverRequested: text => {
            gameOverText.text = text
            gameOverDialog.open()
        }
        onChatScrollRequested: Qt.callLater(chatPanel.scrollToEnd)
        onChatTextReturned: text => chatPanel.offerText(text)
    }

    Component.onCompleted: controller.open()
    Component.onDestruction: controller.close()

    Component {
        id: analysisScreen
        AnalysisScreen {}
    }

    header: AppBar {
        title: page.controller.loading ? "" : page.controller.title
        // Narrow windows show the chips under the bar, leaving it the title and the buttons.
        Row {
            anchors.verticalCenter: parent.verticalCenter
            rightPadding: 6
            spacing: 6
            visible: page.wide
            Repeater {
                model: page.chips
                delegate: InfoChip {
                    required property string modelData
                    text: modelData
                }
            }
        }
        ToolButton {
            objectName: "realColorsButton"
            visible: page.controller.canShowRealColors
            icon.source: "qrc:/qt/qml/Morvelo/icons/visibility.svg"
            checkable: true
            checked: page.controller.showRealColors
            ToolTip.visible: hovered
            ToolTip.text: page.controller.showRealColors ? "Tek renk görünüme dön (sadece sende)"
                                                         : "Gerçek renkleri göster (sadece sende)"
            onClicked: page.controller.showRealColors = !page.controller.showRealColors
        }
        ToolButton {
            objectName: "chatToggle"
            visible: !page.wide && content.visible
            icon.source: page.chatOpen ? "qrc:/qt/qml/Morvelo/icons/dashboard.svg"
                                       : "qrc:/qt/qml/Morvelo/icons/chat.svg"
            ToolTip.visible: hovered
            ToolTip.text: page.chatOpen ? "Tahtaya dön" : "Sohbeti aç"
            onClicked: page.chatOpen = !page.chatOpen
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: page.controller.loading
        running: visible
    }

    Label {
        objectName: "centredText"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: !page.controller.loading && text.length > 0
        text: page.controller.loadError || page.controller.closedText
    }

    Flow {
        id: narrowChips
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        anchors.topMargin: visible ? 8 : 0
        height: visible ? implicitHeight : 0
        spacing: 6
        visible: !page.wide && page.chips.length > 0
        Repeater {
            model: narrowChips.visible ? page.chips : []
            delegate: InfoChip {
                required property string modelData
                text: modelData
            }
        }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.topMargin: narrowChips.visible ? narrowChips.height + 8 : 0
        spacing: 0
        visible: !page.controller.loading && !page.controller.loadError && !page.controller.closedText

        ColumnLayout {
            id: boardSection
            objectName: "boardSection"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 8
            spacing: 8
            visible: page.wide || !page.chatOpen

            Label {
                objectName: "statusLine"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: page.controller.statusText
                font.pixelSize: 16
                font.weight: Font.Medium
            }

            GoBoardWidget {
                objectName: "board"
                Layout.fillWidth: true
                Layout.fillHeight: true
                board: page.controller.board
                lastMoveIndex: page.controller.lastMoveIndex
                koPoint: page.controller.koPoint
                territory: page.controller.territory
                interactive: page.controller.canAct
                showCoordinates: true
                previewColor: page.controller.previewColor
                monochrome: page.controller.oneColor
                onTapped: (x, y) => page.controller.tapPoint(x, y)
            }

            // A write that did not reach the server: the action stays on the board until retried.
            Rectangle {
                objectName: "pendingBar"
                Layout.fillWidth: true
                implicitHeight: pendingRow.implicitHeight + 12
                visible: page.controller.writePending
                radius: 8
                color: AppTheme.colors.errorContainer
                RowLayout {
                    id: pendingRow
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 4
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: page.controller.pendingText
                        color: AppTheme.colors.onErrorContainer
                    }
                    AppButton {
                        objectName: "retryButton"
                        text: "Yeniden Dene"
                        onClicked: page.controller.retryWrite()
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                GokeWidget {
                    objectName: "blackBowl"
                    color: 1
                    stonesLeft: page.controller.blackStonesRemaining
                    prisoners: page.controller.blackCaptures
                    isTurn: page.controller.running && page.controller.currentPlayer === 1
                    hideColors: page.controller.oneColor
                    highlightColor: AppTheme.colors.primary
                    textColor: AppTheme.colors.onSurface
                }
                Item { Layout.fillWidth: true }
                AppButton {
                    objectName: "passButton"
                    visible: !page.controller.spectator
                    text: "Pas"
                    enabled: page.controller.canAct
                    onClicked: page.controller.pass()
                }
                AppButton {
                    objectName: "resignButton"
                    visible: !page.controller.spectator
                    text: "Terk Et"
                    icon.source: "qrc:/qt/qml/Morvelo/icons/flag.svg"
                    enabled: page.controller.canAct
                    onClicked: resignDialog.open()
                }
                Item { Layout.fillWidth: true }
                GokeWidget {
                    objectName: "whiteBowl"
                    color: 2
                    stonesLeft: page.controller.whiteStonesRemaining
                    prisoners: page.controller.whiteCaptures
                    isTurn: page.controller.running && page.controller.currentPlayer === 2
                    hideColors: page.controller.oneColor
                    highlightColor: AppTheme.colors.primary
                    textColor: AppTheme.colors.onSurface
                }
            }
        }

        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            visible: page.wide
            color: AppTheme.colors.outlineVariant
        }

        ColumnLayout {
            objectName: "chatSection"
            Layout.fillHeight: true
            Layout.fillWidth: !page.wide
            Layout.preferredWidth: page.wide ? 320 : -1
            Layout.maximumWidth: page.wide ? 320 : Number.POSITIVE_INFINITY
            spacing: 0
            visible: page.wide || page.chatOpen

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 8
                IconImage {
                    source: "qrc:/qt/qml/Morvelo/icons/chat.svg"
                    sourceSize: Qt.size(20, 20)
                    color: AppTheme.colors.primary
                }
                Label {
                    text: "Sohbet"
                    font.pixelSize: 16
                    font.weight: Font.Medium
                }
            }

            ChatPanel {
                id: chatPanel
                Layout.fillWidth: true
                Layout.fillHeight: true
                controller: page.controller
            }
        }
    }

    ConfirmDialog {
        id: resignDialog
        objectName: "resignDialog"
        title: "Oyunu terk et"
        text: "Terk edersen oyunu rakibin kazanır. Emin misin?"
        confirmText: "Terk Et"
        onConfirmed: page.controller.resign()
    }

    AppDialog {
        id: gameOverDialog
        objectName: "gameOverDialog"
        title: "Oyun Bitti"

        DialogText {
            id: gameOverText
        }

        footer: DialogButtonBox {
            DialogButton {
                text: "Kapat"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            DialogButton {
                objectName: "reviewButton"
                text: "İncele"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }

        onAccepted: Navigation.push(analysisScreen, { game: page.controller.gameForAnalysis() })
    }
}
