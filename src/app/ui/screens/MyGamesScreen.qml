import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// "Oyunlarım": running and finished local games in tables, the online tab, SGF import.
Page {
    id: page

    readonly property MyGamesController controller: MyGamesController {
        documentsFolder: AppEnvironment.documentsFolder
        onMessageRequested: text => Navigation.showMessage(text)
        onResumeRequested: record => {
            const screen = Navigation.push(gameScreen, { record: record })
            screen.StackView.removed.connect(page.controller.reload)
        }
        onReviewRequested: game => Navigation.push(analysisScreen, { game: game })
        onOnlineGameRequested: (gameId, isVarkande) => gameOpener.open(gameId, isVarkande)
    }
    Component.onCompleted: controller.openOnline()
    OnlineGameOpener { id: gameOpener }
    // The id of the record whose deletion waits for the user's answer.
    property string pendingDeletion

    Component { id: gameScreen; LocalGameScreen {} }
    Component { id: analysisScreen; AnalysisScreen {} }

    SgfFileIo {
        id: sgfFiles
        property bool importing: false
        onPicked: text => { importing = false; page.controller.importText(text) }
        onExported: path => page.controller.exportFinished(path)
        onCancelled: {
            if (importing)
                page.controller.importCancelled()
            importing = false
        }
        onFailed: message => {
            if (importing)
                page.controller.importFailed(message)
            else
                page.controller.exportFailed(message)
            importing = false
        }
    }

    header: ColumnLayout {
        spacing: 0
        AppBar {
            Layout.fillWidth: true
            title: "Oyunlarım"
            ToolButton {
                objectName: "importButton"
                enabled: !page.controller.importing
                icon.source: page.controller.importing ? "" : "qrc:/qt/qml/Morvelo/icons/file_open.svg"
                ToolTip.visible: hovered
                ToolTip.text: "SGF Yükle"
                onClicked: {
                    page.controller.beginImport()
                    sgfFiles.importing = true
                    sgfFiles.pickAndRead()
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    visible: page.controller.importing
                    running: visible
                }
            }
        }
        TabBar {
            id: tabs
            objectName: "tabs"
            Layout.fillWidth: true
            TabButton { objectName: "tab_running"; text: "Devam Eden"; font.capitalization: Font.MixedCase }
            TabButton { objectName: "tab_history"; text: "Geçmiş"; font.capitalization: Font.MixedCase }
            TabButton { objectName: "tab_online"; text: "Çevrimiçi"; font.capitalization: Font.MixedCase }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: page.controller.loading
        running: visible
    }

    component CenteredText: Label {
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: AppTheme.colors.onSurfaceVariant
        font.pixelSize: 15
    }

    // The table of one local tab.
    component RecordTable: ColumnLayout {
        id: table
        property var rows: []
        property string emptyText
        readonly property var widths: [170, 170, 70, 110, 140, 140, 100]
        readonly property int tableWidth: widths.reduce((a, b) => a + b, 0) + 32
        spacing: 0

        RowLayout {
            Layout.margins: 8
            visible: page.controller.playerFilter !== ""
            Chip {
                objectName: "filterChip"
                text: "Oyuncu: " + page.controller.playerFilter
                onRemoved: page.controller.clearFilter()
            }
        }

        CenteredText {
            objectName: "emptyText"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: table.emptyText !== ""
            text: table.emptyText
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: table.emptyText === ""
            contentWidth: table.tableWidth
            clip: true

            ListView {
                objectName: "recordList"
                model: table.rows
                header: TableHeader {
                    titles: ["Beyaz", "Siyah", "Boyut", "Tür", "Sonuç", "Tarih", ""]
                    widths: table.widths
                }
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "row_" + index
                    width: table.tableWidth
                    height: 48
                    color: index % 2 === 0 ? AppTheme.colors.surfaceContainerLow : "transparent"

                    Row {
                        leftPadding: 16
                        height: parent.height
                        NameLink { width: table.widths[0]; name: row.modelData.whiteName; objectName: "white_" + row.index }
                        NameLink { width: table.widths[1]; name: row.modelData.blackName; objectName: "black_" + row.index }
                        Cell { width: table.widths[2]; text: row.modelData.size }
                        Cell { width: table.widths[3]; text: row.modelData.type }
                        Cell { width: table.widths[4] - 8; text: row.modelData.result; objectName: "result_" + row.index }
                        Item { width: 8; height: 1 }
                        Cell { width: table.widths[5]; text: row.modelData.date }
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            ToolButton {
                                objectName: "open_" + row.index
                                icon.source: "qrc:/qt/qml/Morvelo/icons/" + (row.modelData.finished ? "arrow_forward" : "play") + ".svg"
                                ToolTip.visible: hovered
                                ToolTip.text: row.modelData.openTip
                                onClicked: page.controller.openRecord(row.modelData.id)
                            }
                            ToolButton {
                                objectName: "menu_" + row.index
                                icon.source: "qrc:/qt/qml/Morvelo/icons/more_vert.svg"
                                onClicked: page.openRowMenu(this, row.modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }

    component TableHeader: Row {
        id: tableHeader
        property var titles: []
        property var widths: []
        leftPadding: 16
        height: 44
        Repeater {
            model: tableHeader.titles
            Label {
                required property string modelData
                required property int index
                width: tableHeader.widths[index]
                height: 44
                verticalAlignment: Text.AlignVCenter
                text: modelData
                font.weight: Font.Medium
            }
        }
    }

    component Cell: Label {
        height: 48
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        // Names and results come from files and other players: never read them as markup.
        textFormat: Text.PlainText
    }

    // The online tab: the user's games as the backend delivers them.
    component OnlineTable: ColumnLayout {
        id: onlineTable
        readonly property var widths: [150, 150, 70, 200, 140, 230]
        readonly property int tableWidth: widths.reduce((a, b) => a + b, 0) + 32
        spacing: 0

        CenteredText {
            objectName: "onlineEmptyText"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.controller.onlineEmptyText !== ""
            text: page.controller.onlineEmptyText
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.controller.onlineEmptyText === ""
            contentWidth: onlineTable.tableWidth
            clip: true

            ListView {
                objectName: "onlineList"
                model: page.controller.onlineRows
                header: TableHeader {
                    titles: ["Beyaz", "Siyah", "Boyut", "Durum / Sonuç", "Tarih", ""]
                    widths: onlineTable.widths
                }
                delegate: Rectangle {
                    id: onlineRow
                    required property var modelData
                    required property int index
                    objectName: "onlineRow_" + index
                    width: onlineTable.tableWidth
                    height: 52
                    color: index % 2 === 0 ? AppTheme.colors.surfaceContainerLow : "transparent"

                    Row {
                        leftPadding: 16
                        height: parent.height
                        Cell { width: onlineTable.widths[0]; height: parent.height; text: onlineRow.modelData.whiteName }
                        Cell { width: onlineTable.widths[1]; height: parent.height; text: onlineRow.modelData.blackName }
                        Cell { width: onlineTable.widths[2]; height: parent.height; text: onlineRow.modelData.size }
                        Row {
                            width: onlineTable.widths[3]
                            height: parent.height
                            spacing: 4
                            IconImage {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: onlineRow.modelData.simul
                                width: 18
                                height: 18
                                source: "qrc:/qt/qml/Morvelo/icons/group.svg"
                                color: AppTheme.colors.onSurfaceVariant
                            }
                            Cell {
                                objectName: "onlineStatus_" + onlineRow.index
                                height: parent.height
                                width: Math.min(180, onlineTable.widths[3] - 8 - (onlineRow.modelData.simul ? 22 : 0))
                                text: onlineRow.modelData.status
                            }
                        }
                        Cell { width: onlineTable.widths[4]; height: parent.height; text: onlineRow.modelData.date }
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            AppButton {
                                objectName: "cancelInvite_" + onlineRow.index
                                visible: onlineRow.modelData.actions === "cancel"
                                enabled: !onlineRow.modelData.busy
                                kind: AppButton.Text
                                destructive: true
                                text: "Daveti iptal et"
                                onClicked: page.controller.cancelInvitation(onlineRow.modelData.id)
                            }
                            AppButton {
                                objectName: "decline_" + onlineRow.index
                                visible: onlineRow.modelData.actions === "answer"
                                enabled: !onlineRow.modelData.busy
                                kind: AppButton.Text
                                text: "Reddet"
                                onClicked: page.controller.answerInvitation(onlineRow.modelData.id, false)
                            }
                            FilledButton {
                                objectName: "accept_" + onlineRow.index
                                visible: onlineRow.modelData.actions === "answer"
                                enabled: !onlineRow.modelData.busy
                                text: "Kabul Et"
                                onClicked: page.controller.answerInvitation(onlineRow.modelData.id, true)
                            }
                            ToolButton {
                                objectName: "openOnline_" + onlineRow.index
                                visible: onlineRow.modelData.actions === "open"
                                icon.source: "qrc:/qt/qml/Morvelo/icons/" + (onlineRow.modelData.openTip === "İncele" ? "arrow_forward" : "play") + ".svg"
                                ToolTip.visible: hovered
                                ToolTip.text: onlineRow.modelData.openTip
                                onClicked: page.controller.openOnlineGame(onlineRow.modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }

    component NameLink: Cell {
        property string name
        text: name
        color: AppTheme.colors.primary
        font.underline: true
        font.bold: name === page.controller.playerFilter
        MouseArea {
            width: Math.min(parent.width, parent.implicitWidth)
            height: parent.height
            cursorShape: Qt.PointingHandCursor
            onClicked: page.controller.toggleFilter(parent.name)
        }
    }

    component Chip: Rectangle {
        id: chip
        property string text
        signal removed()
        implicitWidth: chipRow.implicitWidth + 20
        implicitHeight: 32
        radius: 8
        color: AppTheme.colors.secondaryContainer
        RowLayout {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            Label { text: chip.text; color: AppTheme.colors.onSecondaryContainer }
            ToolButton {
                objectName: "clearFilter"
                implicitWidth: 28
                implicitHeight: 28
                padding: 4
                icon.source: "qrc:/qt/qml/Morvelo/icons/close.svg"
                icon.width: 16
                icon.height: 16
                onClicked: chip.removed()
            }
        }
    }

    // The actions of one record, opened under its menu button.
    property alias rowMenu: rowMenu
    property string menuRecordId

    function openRowMenu(button, id) {
        menuRecordId = id
        rowMenu.parent = button
        rowMenu.popup(0, button.height)
    }

    AppMenu {
        id: rowMenu
        MenuItem {
            objectName: "exportItem"
            text: "SGF olarak indir"
            icon.source: "qrc:/qt/qml/Morvelo/icons/download.svg"
            onTriggered: sgfFiles.exportToFile(page.controller.exportText(page.menuRecordId),
                                               page.controller.exportFileName(page.menuRecordId))
        }
        MenuItem {
            objectName: "deleteItem"
            text: "Sil"
            icon.source: "qrc:/qt/qml/Morvelo/icons/delete.svg"
            icon.color: AppTheme.colors.error
            Material.foreground: AppTheme.colors.error
            onTriggered: page.askToDelete(page.menuRecordId)
        }
    }

    function askToDelete(id) {
        pendingDeletion = id
        deleteDialog.open()
    }

    StackLayout {
        anchors.fill: parent
        visible: !page.controller.loading
        currentIndex: tabs.currentIndex

        RecordTable {
            objectName: "runningTab"
            rows: page.controller.runningRows
            emptyText: page.controller.runningEmptyText
        }
        RecordTable {
            objectName: "historyTab"
            rows: page.controller.historyRows
            emptyText: page.controller.historyEmptyText
        }
        OnlineTable {
            objectName: "onlineTab"
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        title: "Oyunu sil"
        text: "Bu oyun kalıcı olarak silinecek. Emin misin?"
        confirmText: "Sil"
        onConfirmed: page.controller.deleteRecord(page.pendingDeletion)
    }
}
