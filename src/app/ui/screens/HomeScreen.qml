import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import QtQuick.Layouts
import Morvelo

// The main menu: greeting, avatar and the entries that lead to every other part.
Page {
    id: page

    required property string name
    // Asked for after the user confirms the logout dialog.
    signal logoutRequested()

    // The screens the menu opens; an entry whose screen is missing stays disabled.
    property Component gameSetupScreen: Component { GameSetupScreen {} }
    property Component myGamesScreen: Component { MyGamesScreen {} }
    property Component tsumegoScreen: Component { TsumegoListScreen {} }
    property Component lobbyScreen: Component { LobbyChatScreen {} }
    property Component settingsScreen: Component { SettingsScreen {} }

    readonly property HomeController controller: HomeController {
        name: page.name
        backendConfigured: AppEnvironment.backendConfigured
    }

    function open(screen, properties) {
        Navigation.push(screen, properties)
    }

    Component.onCompleted: controller.refreshRating()

    // The badge is fetched again whenever the screens opened from here close.
    Connections {
        target: Navigation.stack
        function onDepthChanged() {
            if (Navigation.stack.depth === 1)
                page.controller.refreshRating()
        }
    }

    header: AppBar {
        title: "Morvelo"
        ToolButton {
            objectName: "logoutButton"
            icon.source: "qrc:/qt/qml/Morvelo/icons/logout.svg"
            ToolTip.visible: hovered
            ToolTip.text: "Çıkış yap"
            onClicked: logoutDialog.open()
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(420, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            spacing: 12

            Item { Layout.preferredHeight: 20 }

            Rectangle {
                objectName: "avatar"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 80
                implicitHeight: 80
                radius: 40
                color: AppTheme.colors.primaryContainer
                Label {
                    objectName: "initials"
                    anchors.centerIn: parent
                    text: page.controller.initials
                    font.pixelSize: 30
                    font.weight: Font.Medium
                    color: AppTheme.colors.onPrimaryContainer
                }
            }

            Label {
                objectName: "greeting"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.controller.greeting
                font.pixelSize: 24
                font.weight: Font.Medium
            }

            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Go · Baduk · Weiqi"
                color: AppTheme.colors.onSurfaceVariant
            }

            Rectangle {
                objectName: "ratingBadge"
                Layout.alignment: Qt.AlignHCenter
                visible: page.controller.ratingBadge !== ""
                implicitWidth: badgeRow.implicitWidth + 24
                implicitHeight: 32
                radius: 8
                color: AppTheme.colors.tertiaryContainer

                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 6
                    IconImage {
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/qt/qml/Morvelo/icons/medal.svg"
                        sourceSize: Qt.size(18, 18)
                        color: AppTheme.colors.onTertiaryContainer
                    }
                    Label {
                        objectName: "ratingBadgeText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.controller.ratingBadge
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: AppTheme.colors.onTertiaryContainer
                    }
                }
            }

            Item { Layout.preferredHeight: 12 }

            MenuButton {
                objectName: "menu_Oyun Kur"
                Layout.fillWidth: true
                text: "Oyun Kur"
                iconName: "play"
                enabled: page.gameSetupScreen !== null
                onClicked: page.open(page.gameSetupScreen, { name: page.name })
            }
            MenuButton {
                objectName: "menu_Oyunlarım"
                Layout.fillWidth: true
                text: "Oyunlarım"
                iconName: "list"
                enabled: page.myGamesScreen !== null
                onClicked: page.open(page.myGamesScreen)
            }
            MenuButton {
                objectName: "menu_Tsumego"
                Layout.fillWidth: true
                text: "Tsumego"
                iconName: "puzzle"
                enabled: page.tsumegoScreen !== null
                onClicked: page.open(page.tsumegoScreen)
            }
            MenuButton {
                objectName: "menu_Sohbet Odası"
                Layout.fillWidth: true
                visible: page.controller.backendConfigured && page.lobbyScreen !== null
                text: "Sohbet Odası"
                iconName: "chat"
                onClicked: page.open(page.lobbyScreen, { name: page.name })
            }
            MenuButton {
                objectName: "menu_Ayarlar"
                Layout.fillWidth: true
                text: "Ayarlar"
                iconName: "settings"
                onClicked: page.open(page.settingsScreen)
            }

            Item { Layout.preferredHeight: 20 }
        }
    }

    AppDialog {
        id: logoutDialog
        objectName: "logoutDialog"
        title: "Çıkış yap"

        DialogText {
            text: "Hesabından çıkış yapılacak. Kayıtlı oyunların silinmez — tekrar giriş yapınca hepsini görürsün."
        }

        footer: DialogButtonBox {
            DialogButton {
                objectName: "cancelLogout"
                text: "Vazgeç"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            DialogButton {
                objectName: "confirmLogout"
                text: "Çıkış Yap"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }

        onAccepted: page.logoutRequested()
    }
}
