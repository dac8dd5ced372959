import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvelo

// "Turnuva Kur": the board size, then the tournament is created and its room replaces this screen.
Page {
    id: page

    // The room that takes this screen's place. It must come from a screen that outlives this
    // one (the list): a screen made from a component of this page would lose its QML context,
    // and with it every binding and handler, when this page is destroyed.
    property Component roomScreen: null

    readonly property TournamentSetupController controller: TournamentSetupController {
        onMessageRequested: text => Navigation.showMessage(text)
        onCreated: id => Navigation.replace(page.roomScreen, { tournamentId: id })
    }

    header: AppBar { title: "Turnuva Kur" }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(520, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            spacing: 16

            Item { Layout.preferredHeight: 4 }
            Label {
                Layout.fillWidth: true
                text: "En az 3 kişiyle (üst sınır yok) oynanan bir turnuva kuruyorsun — İsviçre (Swiss) sistemiyle, her turda seviyeye/skora göre eşleşme yapılır; zirvedeki oyuncular her zaman önce birbiriyle eşleştirilir, bu yüzden turnuva sonunda hiç kaybetmemiş iki kişi kalmaz. İstersen yapay zeka da katılımcı olarak eklenebilir."
                wrapMode: Text.Wrap
                font.pixelSize: 15
            }
            Label {
                text: "Tahta:"
                font.bold: true
            }
            SegmentedChoice {
                objectName: "boardSizeChoice"
                Layout.fillWidth: true
                currentValue: page.controller.boardSize
                options: [{ text: "9×9", value: 9 }, { text: "13×13", value: 13 }, { text: "19×19", value: 19 }]
                onActivated: value => page.controller.boardSize = value
            }
            Label {
                Layout.fillWidth: true
                text: "Turnuvayı kurduktan sonra, açılan odadan diğer katılımcıları (\"Açık Turnuvalar\" listesinden kendi isteğiyle katılırlar) ve/ya yapay zeka tahtalarını bekleyip en az 3 kişi olunca başlatabilirsin."
                wrapMode: Text.Wrap
                color: AppTheme.colors.onSurfaceVariant
            }
            FilledButton {
                objectName: "createButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Turnuvayı Kur"
                icon.source: page.controller.busy ? "" : "qrc:/qt/qml/Morvelo/icons/trophy.svg"
                onClicked: page.controller.create()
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
            Item { Layout.preferredHeight: 16 }
        }
    }
}
