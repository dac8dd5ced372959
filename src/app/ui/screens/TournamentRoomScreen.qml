import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// The room of one tournament: participants while it takes entries, the user's board, the
// round's other pairings and the standings while it runs, the winner at the end.
Page {
    id: page

    required property string tournamentId

    readonly property TournamentRoomController controller: TournamentRoomController {
        tournamentId: page.tournamentId
        documentsFolder: AppEnvironment.documentsFolder
        onMessageRequested: text => Navigation.showMessage(text)
    }

    Component.onCompleted: controller.open()
    Component.onDestruction: controller.close()

    OnlineGameOpener { id: opener }

    header: AppBar {
        title: page.controller.title
        Row {
            anchors.verticalCenter: parent.verticalCenter
            rightPadding: 12
            InfoChip {
                objectName: "roundChip"
                visible: page.controller.roundChip !== ""
                text: page.controller.roundChip
            }
        }
    }

    // While entries are taken the actions stay under the list, in one place however long the
    // list grows: a button that moved down whenever someone joined could take a click meant for
    // it.
    footer: Pane {
        objectName: "joiningActions"
        // A participant who is not the organizer has nothing to press here.
        visible: page.controller.phase === "joining" && (page.controller.isOrganizer || !page.controller.isParticipant)
        padding: 12
        background: Rectangle {
            color: AppTheme.colors.surfaceContainerLow
            Rectangle {
                width: parent.width
                height: 1
                color: AppTheme.colors.outlineVariant
            }
        }
        RowLayout {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(640, page.width - 32)
            spacing: 12
            AppButton {
                objectName: "addAiButton"
                visible: page.controller.isOrganizer
                enabled: !page.controller.busy
                text: "Yapay Zeka Ekle"
                icon.source: "qrc:/qt/qml/Morvelo/icons/robot.svg"
                onClicked: aiLevelDialog.open()
            }
            FilledButton {
                objectName: "joinButton"
                visible: !page.controller.isOrganizer && !page.controller.isParticipant
                enabled: page.controller.canJoin
                text: "Bu Turnuvaya Katıl"
                onClicked: page.controller.join()
            }
            Item { Layout.fillWidth: true }
            FilledButton {
                objectName: "startButton"
                visible: page.controller.isOrganizer
                enabled: page.controller.canStart
                text: page.controller.startLabel
                icon.source: page.controller.busy ? "" : "qrc:/qt/qml/Morvelo/icons/play.svg"
                onClicked: page.controller.start()
                BusyIndicator {
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    visible: page.controller.busy
                    running: visible
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: page.controller.loading
        running: visible
    }

    component Heading: Label {
        Layout.fillWidth: true
        Layout.topMargin: 8
        font.pixelSize: 17
        font.bold: true
        wrapMode: Text.Wrap
    }

    component Panel: Rectangle {
        default property alias content: panelColumn.data
        Layout.fillWidth: true
        implicitHeight: panelColumn.implicitHeight + 28
        radius: 12
        color: AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant
        ColumnLayout {
            id: panelColumn
            anchors.fill: parent
            anchors.margins: 14
            spacing: 8
        }
    }

    component StandingsCard: Panel {
        objectName: "standingsCard"
        Label {
            text: "Sıralama"
            font.pixelSize: 17
            font.bold: true
        }
        // Rows in a Column, not in the layout: see the participants below.
        Column {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: page.controller.standings
                delegate: RowLayout {
                    required property var modelData
                    objectName: "standingRow"
                    width: parent.width
                    spacing: 12
                    Label {
                        Layout.preferredWidth: 32
                        text: modelData.rank
                        color: AppTheme.colors.onSurfaceVariant
                    }
                    Label {
                        Layout.fillWidth: true
                        text: modelData.name
                        elide: Text.ElideRight
                    }
                    Label {
                        text: modelData.wins
                        font.bold: true
                    }
                }
            }
        }
    }

    AppDialog {
        id: aiLevelDialog
        objectName: "aiLevelDialog"
        title: "Yapay Zeka Katılımcı Ekle"
        property int level: 5

        ColumnLayout {
            width: parent.width
            Label {
                objectName: "aiLevelText"
                text: "Seviye: " + page.controller.rankLabel(aiLevelDialog.level)
            }
            Slider {
                objectName: "aiLevelSlider"
                Layout.fillWidth: true
                from: 1
                to: 9
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: aiLevelDialog.level
                onMoved: aiLevelDialog.level = Math.round(value)
                ToolTip.visible: pressed
                ToolTip.text: page.controller.rankLabel(aiLevelDialog.level)
            }
        }
        footer: DialogButtonBox {
            DialogButton {
                objectName: "aiCancelButton"
                text: "Vazgeç"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            DialogButton {
                objectName: "aiAddButton"
                text: "Ekle"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAboutToShow: level = 5
        onAccepted: page.controller.addComputer(level)
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        visible: !page.controller.loading
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(640, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            spacing: 10

            Item { Layout.preferredHeight: 4 }

            Label {
                objectName: "notUpToDate"
                Layout.fillWidth: true
                visible: !page.controller.upToDate
                text: "Oda güncel değil — bağlantı yeniden deneniyor…"
                color: AppTheme.colors.error
                wrapMode: Text.Wrap
            }

            // ----- Joining
            ColumnLayout {
                objectName: "joiningView"
                Layout.fillWidth: true
                visible: page.controller.phase === "joining"
                spacing: 10

                Label {
                    Layout.fillWidth: true
                    text: "Katılımcılar bekleniyor (en az 3 gerekiyor). Başkalarının katılabilmesi için turnuva \"Açık Turnuvalar\" listesinde görünüyor."
                    wrapMode: Text.Wrap
                    color: AppTheme.colors.onSurfaceVariant
                }
                Heading { objectName: "participantsHeading"; text: page.controller.participantsHeading }
                // Cards made by a Repeater sit in a Column rather than directly in the layout:
                // Qt 6.4's layouts could crash polishing a delegate the Repeater had just
                // destroyed (seen when a room turned from joining to active).
                Column {
                    Layout.fillWidth: true
                    spacing: 10
                    Repeater {
                        model: page.controller.participants
                        delegate: TournamentCard {
                            id: entry
                            required property var modelData
                            objectName: "participant_" + modelData.name
                            width: parent.width
                            chevron: false
                            hoverEnabled: false
                            title: modelData.name
                            subtitle: modelData.role
                            iconName: modelData.isAi ? "robot" : "person"
                            ToolButton {
                                objectName: "removeButton"
                                anchors.right: parent.right
                                anchors.rightMargin: 6
                                anchors.verticalCenter: parent.verticalCenter
                                visible: entry.modelData.removable
                                enabled: !page.controller.busy
                                icon.source: "qrc:/qt/qml/Morvelo/icons/close.svg"
                                onClicked: page.controller.removeParticipant(entry.modelData.id)
                            }
                        }
                    }
                }
            }

            // ----- Active: the user's board
            ColumnLayout {
                objectName: "boardSection"
                Layout.fillWidth: true
                visible: page.controller.phase === "active" && page.controller.isParticipant
                spacing: 8

                Label {
                    objectName: "noPairingText"
                    Layout.fillWidth: true
                    visible: page.controller.boardKind === "none"
                    text: "Bu turda senin bir eşleşmen görünmüyor (turnuva katılımcısı değilsin ya da henüz eşleşme üretilmedi)."
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    objectName: "byeNotice"
                    Layout.fillWidth: true
                    visible: page.controller.boardKind === "bye"
                    spacing: 12
                    IconImage {
                        source: "qrc:/qt/qml/Morvelo/icons/hourglass.svg"
                        sourceSize: Qt.size(28, 28)
                        color: AppTheme.colors.primary
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "Bu tur BAY geçtin — otomatik galibiyet, sıradaki tur için bekle."
                        wrapMode: Text.Wrap
                    }
                }
                Label {
                    objectName: "boardHeading"
                    Layout.fillWidth: true
                    visible: page.controller.boardHeading !== "" && page.controller.boardKind !== "bye"
                    text: page.controller.boardHeading
                    font.pixelSize: 17
                    font.bold: true
                    elide: Text.ElideRight
                }
                BusyIndicator {
                    objectName: "boardWaiting"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredHeight: 220
                    visible: page.controller.boardKind === "waiting" || page.controller.boardLoading
                    running: visible
                }
                ColumnLayout {
                    objectName: "miniBoard"
                    Layout.alignment: Qt.AlignHCenter
                    visible: (page.controller.boardKind === "local" || page.controller.boardKind === "online")
                             && !page.controller.boardLoading
                    spacing: 8
                    Label {
                        objectName: "boardStatus"
                        Layout.alignment: Qt.AlignHCenter
                        text: page.controller.boardStatus
                        font.pixelSize: 15
                    }
                    GoBoardWidget {
                        objectName: "miniBoardView"
                        readonly property real side: Math.min(420, scroll.availableWidth - 32)
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: side
                        Layout.preferredHeight: side
                        board: page.controller.board
                        lastMoveIndex: page.controller.boardLastMoveIndex
                        koPoint: page.controller.boardKoPoint
                        interactive: page.controller.boardCanAct
                        showCoordinates: true
                        previewColor: page.controller.boardPreviewColor
                        onTapped: (x, y) => page.controller.boardTap(x, y)
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        visible: page.controller.boardRunning
                        spacing: 12
                        AppButton {
                            objectName: "passButton"
                            text: "Pas"
                            enabled: page.controller.boardCanAct
                            onClicked: page.controller.boardPass()
                        }
                        AppButton {
                            objectName: "resignButton"
                            text: "Terk Et"
                            destructive: true
                            icon.source: "qrc:/qt/qml/Morvelo/icons/flag.svg"
                            enabled: page.controller.boardCanAct
                            onClicked: page.controller.boardResign()
                        }
                    }
                }
            }

            // ----- Active: the round's other pairings and the standings
            ColumnLayout {
                objectName: "activeView"
                Layout.fillWidth: true
                visible: page.controller.phase === "active"
                spacing: 10

                Heading { text: "Bu turdaki diğer eşleşmeler" }
                Label {
                    objectName: "noOtherPairings"
                    visible: page.controller.otherPairings.length === 0
                    text: "Başka eşleşme yok."
                    color: AppTheme.colors.onSurfaceVariant
                }
                Column {
                    Layout.fillWidth: true
                    spacing: 10
                    Repeater {
                        model: page.controller.otherPairings
                        delegate: TournamentCard {
                            required property var modelData
                            objectName: "otherPairing"
                            width: parent.width
                            title: modelData.title
                            subtitle: modelData.subtitle
                            iconName: modelData.finished ? "flag_checkered" : "hourglass"
                            chevron: modelData.onlineGameId !== ""
                            hoverEnabled: chevron
                            onClicked: if (chevron) opener.open(modelData.onlineGameId, false)
                        }
                    }
                }
                StandingsCard { Layout.topMargin: 8 }
            }

            // ----- Finished
            ColumnLayout {
                objectName: "finishedView"
                Layout.fillWidth: true
                visible: page.controller.phase === "finished"
                spacing: 10

                Panel {
                    objectName: "winnerCard"
                    visible: page.controller.winnerText !== ""
                    color: AppTheme.colors.primaryContainer
                    RowLayout {
                        spacing: 16
                        IconImage {
                            source: "qrc:/qt/qml/Morvelo/icons/trophy.svg"
                            sourceSize: Qt.size(40, 40)
                            color: AppTheme.colors.onPrimaryContainer
                        }
                        ColumnLayout {
                            spacing: 2
                            Label {
                                objectName: "winnerText"
                                text: page.controller.winnerText
                                font.pixelSize: 20
                                font.bold: true
                                color: AppTheme.colors.onPrimaryContainer
                            }
                            Label {
                                text: page.controller.winnerWinsText
                                color: AppTheme.colors.onPrimaryContainer
                            }
                        }
                    }
                }
                StandingsCard {}
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}
