import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// The game models as cards; each opens the screen where that kind of game is set up.
Page {
    id: page

    required property string name

    header: AppBar { title: "Oyun Kur" }

    Component {
        id: newGameScreen
        NewGameScreen {}
    }
    Component {
        id: variantSetupScreen
        VarkandeSetupScreen {}
    }
    Component {
        id: simulListScreen
        SimulListScreen {}
    }

    Component {
        id: rengoRoomsScreen
        RengoRoomsScreen {}
    }
    Component {
        id: tournamentListScreen
        TournamentListScreen {}
    }

    OnlineAccountRequiredDialog {
        id: onlineRequired
        objectName: "onlineRequiredDialog"
    }

    function openCard(card) {
        if (card.format !== undefined)
            Navigation.push(newGameScreen, { name: page.name, initialFormat: card.format })
        else if (card.rengo && AppEnvironment.backendConfigured)
            Navigation.push(rengoRoomsScreen)
        else if (card.tournament && AppEnvironment.backendConfigured)
            Navigation.push(tournamentListScreen)
        else if (card.simul && AppEnvironment.backendConfigured)
            Navigation.push(simulListScreen, { name: page.name })
        else if (card.online)
            onlineRequired.open()
        else
            Navigation.push(variantSetupScreen, { name: page.name })
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(480, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            spacing: 10

            Item { Layout.preferredHeight: 8 }
            Label {
                Layout.fillWidth: true
                text: "Hangi oyun modelini oynamak istiyorsun?"
                font.pixelSize: 16
                wrapMode: Text.Wrap
            }

            Repeater {
                model: [
                    { title: "Standart", icon: "person", format: 0,
                      text: "Yapay zekaya karşı ya da aynı cihazdan elden ele iki oyunculu." },
                    { title: "Eğitici", icon: "school", format: 1,
                      text: "Hamle açıklamalı, öğretim amaçlı oyun." },
                    { title: "Gösterim", icon: "dashboard", format: 2,
                      text: "Serbest taş dizme — anlatım/analiz için boş tahta." },
                    { title: "Tek Renk Go", icon: "head_gear", format: 3,
                      text: "Kurallar Standart ile aynı, ama bütün taşlar aynı görünür — hangisinin sana ait olduğunu hamlelerini hatırlayarak takip edersin." },
                    { title: "UBŞ", icon: "group", online: true, simul: true,
                      text: "Tek host, aynı anda birden fazla rakibe/tahtaya karşı oynar — bölünmüş ekranda tüm tahtaları ayrı ayrı takip edip sırayla hamle yaparsın." },
                    { title: "Turnuva", icon: "trophy", online: true, tournament: true,
                      text: "En az 3 kişi (istersen yapay zeka da dahil) — seviyeye göre eşleşmeli, İsviçre (Swiss) sistemiyle tur tur ilerler; sonunda tek bir kazanan belirlenir." },
                    { title: "Rengo", icon: "team", online: true, rengo: true,
                      text: "4 gerçek oyuncu, 2'şer kişilik takımlar halinde aynı tahtada oynar." },
                    { title: "Varkande", icon: "card",
                      text: "35 kartlık özel desteyle oynanan Go — her turda normal taş yerine bir kart çekebilirsin. Şimdilik aynı cihazdan elden ele iki oyunculu." }
                ]

                delegate: ItemDelegate {
                    id: card
                    required property var modelData
                    objectName: "card_" + modelData.title
                    Layout.fillWidth: true
                    padding: 16
                    onClicked: page.openCard(modelData)

                    background: Rectangle {
                        radius: 12
                        color: card.hovered ? AppTheme.colors.surfaceContainerHigh : AppTheme.colors.surfaceContainerLow
                        border.color: AppTheme.colors.outlineVariant
                    }

                    contentItem: RowLayout {
                        spacing: 16
                        IconImage {
                            Layout.alignment: Qt.AlignVCenter
                            source: "qrc:/qt/qml/Morvelo/icons/" + card.modelData.icon + ".svg"
                            sourceSize: Qt.size(28, 28)
                            color: AppTheme.colors.primary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                Layout.fillWidth: true
                                text: card.modelData.title
                                font.bold: true
                                font.pixelSize: 16
                            }
                            Label {
                                Layout.fillWidth: true
                                text: card.modelData.text
                                wrapMode: Text.Wrap
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                        IconImage {
                            Layout.alignment: Qt.AlignVCenter
                            source: "qrc:/qt/qml/Morvelo/icons/chevron_right.svg"
                            sourceSize: Qt.size(24, 24)
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                }
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}
