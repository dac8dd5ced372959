import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvelo

// One local game: status, board, bowls and the game's actions. Started either from the
// new-game screen's `setup` or from a stored `record` to continue.
Page {
    id: page

    property var setup: null
    property gameRecordValue record
    // Messages lie over the status row, which holds no control.
    readonly property Item messageArea: statusRow

    readonly property LocalGameController controller: LocalGameController {
        documentsFolder: AppEnvironment.documentsFolder
        onMessageRequested: text => Navigation.showMessage(text)
        onGameOverRequested: text => {
            gameOverText.text = text
            gameOverDialog.open()
        }
    }

    Component.onCompleted: {
        if (setup)
            controller.startNew(setup)
        else
            controller.resume(record)
    }
    Component.onDestruction: controller.close()

    Component {
        id: analysisScreen
        AnalysisScreen {}
    }

    header: AppBar {
        title: page.controller.title
        ToolButton {
            objectName: "sgfButton"
            icon.source: "qrc:/qt/qml/Morvelo/icons/document.svg"
            ToolTip.visible: hovered
            ToolTip.text: "SGF görüntüle"
            onClicked: {
                sgfText.text = page.controller.sgfText()
                sgfDialog.open()
            }
        }
    }

    SgfFileIo {
        id: sgfFiles
        onExported: path => { sgfDialog.close(); page.controller.exportFinished(path) }
        onCancelled: sgfDialog.close()
        onFailed: message => { sgfDialog.close(); page.controller.exportFailed(message) }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        RowLayout {
            id: statusRow
            Layout.fillWidth: true
            PlayerBadge {
                objectName: "blackBadge"
                blackStone: !page.controller.blindActive
                label: page.controller.blindActive ? "Beyaz" : "Siyah"
                clockText: page.controller.blackClockText
                active: page.controller.running && page.controller.currentPlayer === 1
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: "statusLine"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: page.controller.statusText
                    font.pixelSize: 16
                    font.weight: Font.Medium
                }
                Label {
                    objectName: "moveCount"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "Hamle " + page.controller.moveCount
                    color: AppTheme.colors.onSurfaceVariant
                }
                // Always laid out, so that a pass does not move the board.
                Label {
                    objectName: "passNotice"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: page.controller.passNotice
                    color: AppTheme.colors.primary
                    font.weight: Font.Medium
                }
            }
            PlayerBadge {
                objectName: "whiteBadge"
                blackStone: false
                label: "Beyaz"
                clockText: page.controller.whiteClockText
                active: page.controller.running && page.controller.currentPlayer === 2
            }
        }

        GoBoardWidget {
            id: board
            objectName: "board"
            Layout.fillWidth: true
            Layout.fillHeight: true
            board: page.controller.board
            lastMoveIndex: page.controller.lastMoveIndex
            koPoint: page.controller.koPoint
            territory: page.controller.territory
            interactive: page.controller.running
            showCoordinates: true
            previewColor: page.controller.previewColor
            monochrome: page.controller.blindActive
            onTapped: (x, y) => page.controller.tapPoint(x, y)
        }

        // The bowls flank the actions. Narrow windows show the actions as icons with tooltips,
        // and only the narrowest move them under the bowls: the board keeps the height.
        GridLayout {
            id: controlsGrid
            readonly property bool compact: page.width < 700
            readonly property bool stacked: page.width < 480
            Layout.fillWidth: true
            columns: 3
            GokeWidget {
                objectName: "blackBowl"
                Layout.row: 0
                Layout.column: 0
                color: 1
                stonesLeft: page.controller.blackStonesRemaining
                prisoners: page.controller.blackCaptures
                isTurn: page.controller.running && page.controller.currentPlayer === 1
                hideColors: page.controller.blindActive
                highlightColor: AppTheme.colors.primary
                textColor: AppTheme.colors.onSurface
            }
            RowLayout {
                Layout.row: parent.stacked ? 1 : 0
                Layout.column: parent.stacked ? 0 : 1
                Layout.columnSpan: parent.stacked ? 3 : 1
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 8
                Item { Layout.fillWidth: true }
                AppButton {
                    objectName: "passButton"
                    text: "Pas"
                    enabled: page.controller.canPass
                    onClicked: page.controller.pass()
                }
                AppButton {
                    objectName: "undoButton"
                    text: "Geri Al"
                    display: controlsGrid.compact ? AbstractButton.IconOnly : AbstractButton.TextBesideIcon
                    icon.source: "qrc:/qt/qml/Morvelo/icons/undo.svg"
                    enabled: page.controller.canUndo
                    ToolTip.visible: hovered && display === AbstractButton.IconOnly
                    ToolTip.text: text
                    onClicked: page.controller.undo()
                }
                AppButton {
                    objectName: "resignButton"
                    text: "Terk Et"
                    display: controlsGrid.compact ? AbstractButton.IconOnly : AbstractButton.TextBesideIcon
                    icon.source: "qrc:/qt/qml/Morvelo/icons/flag.svg"
                    enabled: page.controller.canResign
                    ToolTip.visible: hovered && display === AbstractButton.IconOnly
                    ToolTip.text: text
                    onClicked: resignDialog.open()
                }
                Item { Layout.fillWidth: true }
            }
            Item {
                Layout.row: 0
                Layout.column: 1
                Layout.fillWidth: true
                visible: parent.stacked
            }
            GokeWidget {
                objectName: "whiteBowl"
                Layout.row: 0
                Layout.column: 2
                color: 2
                stonesLeft: page.controller.whiteStonesRemaining
                prisoners: page.controller.whiteCaptures
                isTurn: page.controller.running && page.controller.currentPlayer === 2
                hideColors: page.controller.blindActive
                highlightColor: AppTheme.colors.primary
                textColor: AppTheme.colors.onSurface
            }
        }

        RowLayout {
            objectName: "bookmarkRow"
            Layout.alignment: Qt.AlignHCenter
            visible: page.controller.teaching
            spacing: 8
            AppButton {
                objectName: "markButton"
                text: "Konumu İşaretle"
                icon.source: "qrc:/qt/qml/Morvelo/icons/bookmark.svg"
                enabled: page.controller.canMarkBookmark
                onClicked: page.controller.markBookmark()
            }
            AppButton {
                objectName: "returnButton"
                text: "İşarete Dön"
                icon.source: "qrc:/qt/qml/Morvelo/icons/undo.svg"
                enabled: page.controller.canReturnToBookmark
                onClicked: page.controller.returnToBookmark()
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
        id: sgfDialog
        objectName: "sgfDialog"
        title: "SGF"
        width: Math.min(640, parent ? parent.width - 48 : 640)

        ScrollView {
            width: parent.width
            height: Math.min(320, sgfText.implicitHeight + 8)
            TextArea {
                id: sgfText
                objectName: "sgfText"
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font.family: "monospace"
            }
        }

        footer: DialogButtonBox {
            DialogButton {
                text: "Kapat"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            DialogButton {
                objectName: "saveSgfButton"
                text: "Dosyaya Kaydet"
                icon.source: "qrc:/qt/qml/Morvelo/icons/download.svg"
                onClicked: sgfFiles.exportToFile(sgfText.text, page.controller.exportFileName())
            }
        }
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
                objectName: "analyseButton"
                text: "Analiz Et"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }

        onAccepted: Navigation.push(analysisScreen, { game: page.controller.gameForAnalysis() })
    }
}
