import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvelo

// Starts a local game of the card variant on the chosen board.
Page {
    id: page

    // The player's name, as the setup screens hand it on; a game at one shared device names
    // no sides.
    property string name

    readonly property VarkandeSetupController controller: VarkandeSetupController {}

    header: AppBar { title: "Varkande" }

    Component {
        id: gameScreen
        VarkandeGameScreen {}
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(480, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            spacing: 16

            Item { Layout.preferredHeight: 8 }

            VarkandeCard {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 108
                Layout.preferredHeight: 140
                look: VarkandeCard.Back
            }

            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: AppTheme.colors.onSurfaceVariant
                text: "Varkande, normal Go kurallarına 35 kartlık özel bir desteyi ekler — her turda normal bir taş oynamak YERİNE destenin en üstünden bir kart çekebilirsin. Bu ilk sürüm aynı cihazdan elden ele iki oyunculu — çevrimiçi ve yapay zeka rakip henüz desteklenmiyor."
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Label {
                    text: "Tahta:"
                    font.pixelSize: 16
                }
                SegmentedChoice {
                    objectName: "sizeChoice"
                    Layout.fillWidth: true
                    currentValue: page.controller.boardSize
                    options: page.controller.sizeChoices
                    onActivated: value => page.controller.boardSize = value
                }
            }

            FilledButton {
                objectName: "startButton"
                Layout.fillWidth: true
                text: "Varkande Başlat"
                font.capitalization: Font.MixedCase
                onClicked: Navigation.push(gameScreen, { boardSize: page.controller.boardSize,
                                                         komi: page.controller.komi })
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}
