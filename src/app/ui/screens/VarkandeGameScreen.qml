import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Morvelo

// A game of the card variant: local, passed between two players at one device, or online,
// one row of "online_games" followed live (`onlineGameId` set). Wide windows put the controls
// beside the board; narrow ones above and below it.
Page {
    id: page

    property int boardSize: 13
    property real komi: 6.5
    // Empty for a local game.
    property string onlineGameId: ""

    readonly property VarkandeGameController controller: VarkandeGameController {
        onRevealRequested: reveal.open()
        onRevealDismissed: reveal.close()
    }
    readonly property bool wide: width > height * 1.15
    readonly property bool showGame: page.controller.started && !page.controller.loadError
                                     && !page.controller.closedText

    Component.onCompleted: {
        if (onlineGameId)
            controller.openOnline(onlineGameId)
        else
            controller.startLocal(boardSize, komi)
    }
    Component.onDestruction: controller.close()

    header: AppBar {
        title: page.controller.title
        InfoChip {
            objectName: "watchingChip"
            anchors.verticalCenter: parent.verticalCenter
            visible: page.showGame && page.controller.spectator
            text: "İzliyorsun"
        }
        Label {
            objectName: "deckCount"
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== "" && page.showGame
            text: page.controller.deckText
            leftPadding: 8
            rightPadding: 12
            color: AppTheme.colors.onSurfaceVariant
        }
    }

    component Chip: Button {
        property bool selected: false
        flat: true
        font.capitalization: Font.MixedCase
                Material.foreground: selected ? AppTheme.colors.onSecondaryContainer : AppTheme.colors.onSurface
        background: Rectangle {
            implicitHeight: 36
            radius: 8
            opacity: parent.enabled ? 1 : 0.5
            color: parent.selected ? AppTheme.colors.secondaryContainer
                                   : parent.hovered ? AppTheme.colors.surfaceContainerHigh : "transparent"
            border.color: parent.selected ? AppTheme.colors.secondaryContainer : AppTheme.colors.outline
        }
    }

    component Banner: Rectangle {
        default property alias content: bannerColumn.data
        Layout.fillWidth: true
        implicitHeight: bannerColumn.implicitHeight + 24
        radius: 12
        color: AppTheme.colors.surfaceContainerHigh
        border.color: AppTheme.colors.outlineVariant
        ColumnLayout {
            id: bannerColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
        }
    }

    component HandRow: Flow {
        id: handRow
        property string label
        property var cards: []
        property bool chipsEnabled: false
        property int drawer: 1
        Layout.fillWidth: true
        visible: cards.length > 0
        spacing: 6
        Label {
            height: 48  // a chip's height with its insets
            verticalAlignment: Text.AlignVCenter
            text: handRow.label
            font.bold: true
        }
        Repeater {
            model: handRow.cards
            delegate: Chip {
                id: chip
                required property var modelData
                objectName: "hand_" + modelData.id
                enabled: handRow.chipsEnabled
                onClicked: page.controller.playHeldCard(modelData.id)
                contentItem: RowLayout {
                    spacing: 8
                    VarkandeCard {
                        look: VarkandeCard.KindDisc
                        cardId: chip.modelData.id
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                    }
                    // Long titles take a second line rather than being cut.
                    Label {
                        text: chip.modelData.title
                        Layout.maximumWidth: Math.max(160, handRow.width - 150)
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }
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

    // Wide windows fit everything beside the board. Narrow ones stack the panels above and
    // below a board that keeps most of the height, and scroll when they need more.
    Flickable {
        id: scroller
        anchors.fill: parent
        visible: page.showGame
        contentWidth: width
        contentHeight: page.wide ? height : grid.implicitHeight + 24
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        GridLayout {
            id: grid
            x: 12
            y: 12
            width: scroller.width - 24
            height: page.wide ? scroller.height - 24 : implicitHeight
            columns: page.wide ? 2 : 1
            columnSpacing: 16
            rowSpacing: 8
    
            ColumnLayout {
                id: topPanel
                Layout.row: 0
                Layout.column: page.wide ? 1 : 0
                Layout.fillWidth: true
                Layout.preferredWidth: page.wide ? 380 : -1
                Layout.maximumWidth: page.wide ? 420 : Number.POSITIVE_INFINITY
                Layout.alignment: Qt.AlignTop
                spacing: 8
    
                Label {
                    objectName: "status"
                    Layout.fillWidth: true
                    horizontalAlignment: page.wide ? Text.AlignLeft : Text.AlignHCenter
                    text: page.controller.statusText
                    font.pixelSize: 18
                    font.weight: Font.Medium
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    visible: page.controller.converted
                    wrapMode: Text.Wrap
                    color: AppTheme.colors.onSurfaceVariant
                    text: "İki taraf da onayladı — bu oyun artık tahtanın bu hâliyle sıradan bir Go maçı."
                }
    
                Banner {
                    objectName: "pendingBanner"
                    visible: page.controller.showPendingBanner
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        VarkandeCard {
                            look: VarkandeCard.Badge
                            cardId: page.controller.pendingCardId
                            drawerColor: page.controller.sideToMove
                            previewRotation: page.controller.previewRotation
                            Layout.preferredWidth: 60
                            Layout.preferredHeight: 60
                        }
                        Label {
                            Layout.fillWidth: true
                            text: page.controller.pendingTitle
                            font.bold: true
                            wrapMode: Text.Wrap
                        }
                        ToolButton {
                            objectName: "rotateButton"
                            visible: page.controller.pendingIsShape
                            enabled: page.controller.canAct
                            icon.source: "qrc:/qt/qml/Morvelo/icons/rotate.svg"
                            ToolTip.visible: hovered
                            ToolTip.text: "Şekli döndür (önizleme)"
                            onClicked: page.controller.rotatePreview()
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: page.controller.pendingInstruction
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: page.controller.requiredCount > 0
                        Label {
                            objectName: "selectionCount"
                            Layout.fillWidth: true
                            text: page.controller.selectionText
                        }
                        AppButton {
                            objectName: "clearSelectionButton"
                            kind: AppButton.Text
                            text: "Temizle"
                            enabled: page.controller.canClearSelection
                            onClicked: page.controller.clearSelection()
                        }
                        FilledButton {
                            objectName: "confirmSelectionButton"
                            text: "Onayla"
                                                    enabled: page.controller.canConfirmSelection
                            onClicked: page.controller.confirmSelection()
                        }
                    }
                    FilledButton {
                        objectName: "blockButton"
                        Layout.fillWidth: true
                        visible: page.controller.showBlockButton
                        enabled: page.controller.canAct
                        text: "Önceki Hamleyi İptal Et"
                                            onClicked: page.controller.blockLastMove()
                    }
                }
    
                Banner {
                    objectName: "shapeBanner"
                    visible: page.controller.showShapeBanner
                    Label {
                        Layout.fillWidth: true
                        text: page.controller.pendingTitle
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        objectName: "shapeText"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: page.controller.shapeText
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignRight
                        AppButton {
                            objectName: "clearShapeButton"
                            kind: AppButton.Text
                            text: "Temizle"
                            enabled: page.controller.canAct
                            onClicked: page.controller.clearShape()
                        }
                        FilledButton {
                            objectName: "confirmShapeButton"
                            text: "Onayla"
                            enabled: page.controller.canConfirmShape
                            onClicked: page.controller.confirmShape()
                        }
                    }
                }
    
                // Under the banners, with room for two lines kept while it is empty: neither its
                // appearing nor its clearing moves a button under the mouse.
                Label {
                    id: messageLabel
                    objectName: "message"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 2 * messageMetrics.height
                    wrapMode: Text.Wrap
                    color: AppTheme.colors.error
                    text: page.controller.message
                    FontMetrics {
                        id: messageMetrics
                        font: messageLabel.font
                    }
                }
            }
    
            GoBoardWidget {
                objectName: "board"
                Layout.row: page.wide ? 0 : 1
                Layout.column: 0
                Layout.rowSpan: page.wide ? 2 : 1
                Layout.fillWidth: true
                Layout.fillHeight: page.wide
                // Narrow: what the panels leave, but never less than half the height.
                Layout.preferredHeight: page.wide ? -1 : Math.min(grid.width, Math.max(scroller.height * 0.5,
                    scroller.height - 24 - topPanel.implicitHeight - bottomPanel.implicitHeight - 2 * grid.rowSpacing))
                board: page.controller.board
                lastMoveIndex: page.controller.lastMoveIndex
                koPoint: page.controller.koPoint
                markers: page.controller.markers
                interactive: page.controller.canAct
                showCoordinates: true
                previewColor: page.controller.previewColor
                onTapped: (x, y) => page.controller.tapPoint(x, y)
            }
    
            ColumnLayout {
                id: bottomPanel
                Layout.row: page.wide ? 1 : 2
                Layout.column: page.wide ? 1 : 0
                Layout.fillWidth: true
                Layout.preferredWidth: page.wide ? 380 : -1
                Layout.maximumWidth: page.wide ? 420 : Number.POSITIVE_INFINITY
                Layout.alignment: Qt.AlignBottom
                spacing: 8
    
                HandRow {
                    objectName: "blackHand"
                    label: "Siyah el:"
                    cards: page.controller.blackHand
                    chipsEnabled: page.controller.blackHandEnabled
                }
                HandRow {
                    objectName: "whiteHand"
                    label: "Beyaz el:"
                    cards: page.controller.whiteHand
                    chipsEnabled: page.controller.whiteHandEnabled
                }
    
                // A change the server has not stored: it stays on the board until it is retried.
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

                // Online, each player speaks for their own colour, whoever is to move.
                ColumnLayout {
                    objectName: "onlineConvertRow"
                    Layout.fillWidth: true
                    visible: page.controller.online && page.controller.showConvertRow
                    spacing: 4
                    Label {
                        objectName: "convertText"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: AppTheme.colors.onSurfaceVariant
                        text: page.controller.convertText
                    }
                    AppButton {
                        objectName: "convertButton"
                        text: page.controller.convertButtonText
                        enabled: page.controller.canToggleConvert
                        onClicked: page.controller.toggleMyConvertRequest()
                    }
                }

                Flow {
                    objectName: "convertRow"
                    Layout.fillWidth: true
                    visible: !page.controller.online && page.controller.showConvertRow
                    spacing: 6
                    Label {
                        height: 48
                        verticalAlignment: Text.AlignVCenter
                        text: "Normal oyuna dön:"
                    }
                    Chip {
                        objectName: "convertBlack"
                        text: "Siyah onaylıyor"
                        selected: page.controller.blackAsksConvert
                        onClicked: page.controller.setConvertRequest(1, !selected)
                    }
                    Chip {
                        objectName: "convertWhite"
                        text: "Beyaz onaylıyor"
                        selected: page.controller.whiteAsksConvert
                        onClicked: page.controller.setConvertRequest(2, !selected)
                    }
                }
    
                RowLayout {
                    Layout.fillWidth: true
                    visible: !page.controller.converted
                    spacing: 8
                    FilledButton {
                        objectName: "drawButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: "Kart Çek"
                                            enabled: page.controller.freeToAct
                        onClicked: page.controller.draw()
                    }
                    AppButton {
                        objectName: "normalMoveButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: page.controller.normalMoveText
                        enabled: page.controller.freeToAct
                        selected: page.controller.normalArmed
                        onClicked: page.controller.toggleNormalMove()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppButton {
                        objectName: "passButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: "Pas"
                        enabled: page.controller.freeToAct
                        onClicked: page.controller.pass()
                    }
                    AppButton {
                        objectName: "resignButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: "Terk Et"
                        enabled: page.controller.canAct
                        onClicked: resignDialog.open()
                    }
                }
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

    // A local game lives only on this screen: leaving it while it runs loses it. (The server
    // keeps an online one.)
    function confirmLeave() {
        if (!page.controller.inProgress)
            return true
        leaveDialog.open()
        return false
    }

    ConfirmDialog {
        id: leaveDialog
        objectName: "leaveDialog"
        title: "Oyundan çık"
        text: "Bu Varkande oyunu kaydedilmiyor; çıkarsan oyun kaybolur. Yine de çıkmak istiyor musun?"
        confirmText: "Çık"
        onConfirmed: Navigation.leave()
    }

    VarkandeCardRevealDialog {
        id: reveal
        objectName: "revealDialog"
        cardId: page.controller.revealCardId
        drawerColor: page.controller.revealDrawer
        mayKeep: page.controller.revealMayKeep
        text: page.controller.revealText
        onAnswered: choice => page.controller.finishReveal(choice)
    }
}
