import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// "Turnuva": the user's tournaments (live) and the open ones (pull down to refresh), and the
// way to set up a new one.
Page {
    id: page

    readonly property TournamentListController controller: TournamentListController {
        onMessageRequested: text => Navigation.showMessage(text)
    }

    Component.onCompleted: controller.open()
    Component.onDestruction: controller.close()

    Component { id: setupScreen; TournamentSetupScreen {} }
    Component { id: roomScreen; TournamentRoomScreen {} }

    function openRoom(id) {
        Navigation.push(roomScreen, { tournamentId: id })
    }

    header: ColumnLayout {
        spacing: 0
        AppBar {
            Layout.fillWidth: true
            title: "Turnuva"
        }
        TabBar {
            id: tabs
            objectName: "tabs"
            Layout.fillWidth: true
            TabButton { objectName: "tab_mine"; text: "Benim Turnuvalarım"; font.capitalization: Font.MixedCase }
            TabButton { objectName: "tab_open"; text: "Açık Turnuvalar"; font.capitalization: Font.MixedCase }
        }
    }

    component EmptyText: ColumnLayout {
        property alias heading: headingLabel.text
        property alias hint: hintLabel.text
        anchors.centerIn: parent
        width: Math.min(440, parent.width - 48)
        spacing: 8
        Label {
            id: headingLabel
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 16
        }
        Label {
            id: hintLabel
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: AppTheme.colors.onSurfaceVariant
        }
    }

    // The column of cards of one tab, at most 560 wide.
    component CardList: ListView {
        anchors.fill: parent
        topMargin: 12
        bottomMargin: 88
        spacing: 10
        clip: true
        boundsBehavior: Flickable.DragOverBounds
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: tabs.currentIndex

        Item {
            BusyIndicator {
                anchors.centerIn: parent
                visible: page.controller.myLoading
                running: visible
            }
            Label {
                objectName: "myNotUpToDate"
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.topMargin: 4
                z: 1
                visible: !page.controller.myUpToDate
                text: "Liste güncel değil — yeniden deneniyor…"
                color: AppTheme.colors.error
            }
            EmptyText {
                objectName: "myEmpty"
                visible: !page.controller.myLoading && page.controller.myTournaments.length === 0
                heading: "Henüz bir turnuvan yok."
                hint: "Sağ alttaki \"+\" ile yeni bir turnuva kurabilir ya da \"Açık Turnuvalar\" sekmesinden birine katılabilirsin."
            }
            CardList {
                objectName: "myList"
                model: page.controller.myTournaments
                delegate: TournamentCard {
                    required property var modelData
                    objectName: "myCard"
                    width: Math.min(560, ListView.view.width - 32)
                    x: (ListView.view.width - width) / 2
                    title: modelData.title
                    subtitle: modelData.subtitle
                    iconName: modelData.icon
                    onClicked: page.openRoom(modelData.id)
                }
            }
        }

        Item {
            BusyIndicator {
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.topMargin: 16
                z: 1
                visible: page.controller.openLoading
                running: visible
            }
            EmptyText {
                objectName: "openEmpty"
                visible: !page.controller.openLoading && page.controller.openTournaments.length === 0
                heading: "Şu an katılabileceğin açık bir turnuva yok."
                hint: "Aşağı çekerek yenileyebilir ya da \"+\" ile kendi turnuvanı kurabilirsin."
            }
            CardList {
                objectName: "openList"
                model: page.controller.openTournaments
                // Pulled down past its top and let go: read the list again.
                onDragEnded: if (verticalOvershoot < -60) page.controller.refreshOpen()
                delegate: TournamentCard {
                    required property var modelData
                    objectName: "openCard"
                    width: Math.min(560, ListView.view.width - 32)
                    x: (ListView.view.width - width) / 2
                    title: modelData.title
                    subtitle: modelData.subtitle
                    iconName: "trophy_outline"
                    onClicked: page.openRoom(modelData.id)
                }
            }
        }
    }

    FilledButton {
        objectName: "newTournamentButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        height: 56
        text: "Yeni Turnuva"
        icon.source: "qrc:/qt/qml/Morvelo/icons/plus.svg"
        onClicked: Navigation.push(setupScreen, { roomScreen: roomScreen })
    }
}
