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
        onComputerFailed: computerErrorDialog.open()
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

    // Short landscape windows put the status, bowls and actions in a column beside the
    // board, so that the board keeps the height; otherwise they sit above and below it.
    readonly property bool sideLayout: height < 600 && width >= height
    // Below 700 pixels the actions show icons (their names in tooltips).
    readonly property bool compactActions: width < 700 || sideLayout
    readonly property int sideColumnWidth: 190

    component ActionButton: AppButton {
        display: page.compactActions && icon.source.toString() !== "" ? AbstractButton.IconOnly
                                                                      : AbstractButton.TextBesideIcon
        ToolTip.visible: hovered && display === AbstractButton.IconOnly
        ToolTip.text: text
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 8
        columns: page.sideLayout ? 2 : 1
        columnSpacing: 12
        rowSpacing: 8

        GridLayout {
            id: statusRow
            Layout.row: 0
            Layout.column: page.sideLayout ? 1 : 0
            Layout.fillWidth: !page.sideLayout
            Layout.preferredWidth: page.sideLayout ? page.sideColumnWidth : -1
            columns: page.sideLayout ? 2 : 3
            PlayerBadge {
                objectName: "blackBadge"
                Layout.row: 0
                Layout.column: 0
                blackStone: !page.controller.blindActive
                label: page.controller.blindActive ? "Beyaz" : "Siyah"
                clockText: page.controller.blackClockText
                active: page.controller.running && page.controller.currentPlayer === 1
            }
            ColumnLayout {
                Layout.row: page.sideLayout ? 1 : 0
                Layout.column: page.sideLayout ? 0 : 1
                Layout.columnSpan: page.sideLayout ? 2 : 1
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
                Layout.row: 0
                Layout.column: page.sideLayout ? 1 : 2
                Layout.alignment: Qt.AlignRight
                blackStone: false
                label: "Beyaz"
                clockText: page.controller.whiteClockText
                active: page.controller.running && page.controller.currentPlayer === 2
            }
        }

        GoBoardWidget {
            id: board
            objectName: "board"
            Layout.row: page.sideLayout ? 0 : 1
            Layout.column: 0
            Layout.rowSpan: page.sideLayout ? 4 : 1
            Layout.fillWidth: true
            Layout.fillHeight: true
            board: page.controller.board
            lastMoveIndex: page.controller.lastMoveIndex
            koPoint: page.controller.koPoint
            territory: page.controller.territory
            markers: page.controller.deadStones.markers
            interactive: page.controller.running
            showCoordinates: true
            previewColor: page.controller.previewColor
            monochrome: page.controller.blindActive
            onTapped: (x, y) => page.controller.tapPoint(x, y)
        }

        // The bowls flank the actions; the narrowest windows move the actions under the
        // bowls, and the side column stacks the bowls above them.
        GridLayout {
            id: controlsGrid
            readonly property bool stacked: page.width < 480 || page.sideLayout
            Layout.row: page.sideLayout ? 1 : 2
            Layout.column: page.sideLayout ? 1 : 0
            Layout.fillWidth: !page.sideLayout
            Layout.preferredWidth: page.sideLayout ? page.sideColumnWidth : -1
            columns: page.sideLayout ? 1 : 3
            GokeWidget {
                objectName: "blackBowl"
                Layout.row: 0
                Layout.column: 0
                Layout.alignment: page.sideLayout ? Qt.AlignHCenter : Qt.AlignLeft
                color: 1
                stonesLeft: page.controller.blackStonesRemaining
                prisoners: page.controller.blackCaptures
                isTurn: page.controller.running && page.controller.currentPlayer === 1
                hideColors: page.controller.blindActive
                highlightColor: AppTheme.colors.primary
                textColor: AppTheme.colors.onSurface
            }
            RowLayout {
                Layout.row: page.sideLayout ? 2 : controlsGrid.stacked ? 1 : 0
                Layout.column: page.sideLayout ? 0 : controlsGrid.stacked ? 0 : 1
                Layout.columnSpan: controlsGrid.stacked && !page.sideLayout ? 3 : 1
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 8
                Item { Layout.fillWidth: true }
                ActionButton {
                    objectName: "passButton"
                    text: "Pas"
                    enabled: page.controller.canPass
                    onClicked: page.controller.pass()
                }
                ActionButton {
                    objectName: "undoButton"
                    text: "Geri Al"
                    icon.source: "qrc:/qt/qml/Morvelo/icons/undo.svg"
                    enabled: page.controller.canUndo
                    onClicked: page.controller.undo()
                }
                ActionButton {
                    objectName: "resignButton"
                    text: "Terk Et"
                    icon.source: "qrc:/qt/qml/Morvelo/icons/flag.svg"
                    enabled: page.controller.canResign
                    onClicked: resignDialog.open()
                }
                Item { Layout.fillWidth: true }
            }
            Item {
                Layout.row: 0
                Layout.column: 1
                Layout.fillWidth: true
                visible: controlsGrid.stacked && !page.sideLayout
            }
            GokeWidget {
                objectName: "whiteBowl"
                Layout.row: page.sideLayout ? 1 : 0
                Layout.column: page.sideLayout ? 0 : 2
                Layout.alignment: page.sideLayout ? Qt.AlignHCenter : Qt.AlignRight
                color: 2
                stonesLeft: page.controller.whiteStonesRemaining
                prisoners: page.controller.whiteCaptures
                isTurn: page.controller.running && page.controller.currentPlayer === 2
                hideColors: page.controller.blindActive
                highlightColor: AppTheme.colors.primary
                textColor: AppTheme.colors.onSurface
            }
        }

        GridLayout {
            objectName: "bookmarkRow"
            Layout.row: page.sideLayout ? 2 : 3
            Layout.column: page.sideLayout ? 1 : 0
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: page.sideLayout ? page.sideColumnWidth : -1
            Layout.maximumWidth: page.sideLayout ? page.sideColumnWidth : Number.POSITIVE_INFINITY
            visible: page.controller.teaching
            columns: page.sideLayout ? 1 : 2
            columnSpacing: 8
            AppButton {
                objectName: "markButton"
                Layout.fillWidth: page.sideLayout
                text: "Konumu İşaretle"
                icon.source: "qrc:/qt/qml/Morvelo/icons/bookmark.svg"
                enabled: page.controller.canMarkBookmark
                onClicked: page.controller.markBookmark()
            }
            AppButton {
                objectName: "returnButton"
                Layout.fillWidth: page.sideLayout
                text: "İşarete Dön"
                icon.source: "qrc:/qt/qml/Morvelo/icons/undo.svg"
                enabled: page.controller.canReturnToBookmark
                onClicked: page.controller.returnToBookmark()
            }
        }

        // Keeps the side column's content at the top.
        Item {
            Layout.row: 3
            Layout.column: 1
            Layout.fillHeight: true
            visible: page.sideLayout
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

        Column {
            width: parent.width
            spacing: 12
            DialogText {
                id: gameOverText
            }
            DialogText {
                objectName: "deadStoneText"
                visible: text !== ""
                text: page.controller.deadStones.text
                color: AppTheme.colors.onSurfaceVariant
            }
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

    // An engine that failed: the game stays as it is (and saved) until the user retries,
    // lets the level play on, or leaves it for later.
    AppDialog {
        id: computerErrorDialog
        objectName: "computerErrorDialog"
        title: "Motor Hatası"
        closePolicy: Popup.NoAutoClose
        // Three buttons, one of them naming the level.
        width: Math.min(560, parent ? parent.width - 48 : 560)

        DialogText {
            text: page.controller.computerError
                  + "\n\nOyun kaydedildi; kaldığın yerden devam edebilirsin."
        }

        footer: DialogButtonBox {
            DialogButton {
                text: "Kapat"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            DialogButton {
                objectName: "continueAgainstLevelButton"
                text: "Yapay Zeka (" + page.controller.fallbackLevelLabel + ") ile Devam Et"
                onClicked: { computerErrorDialog.close(); page.controller.continueAgainstLevel() }
            }
            DialogButton {
                objectName: "retryComputerButton"
                text: "Yeniden Dene"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }

        onAccepted: page.controller.retryComputer()
    }
}
