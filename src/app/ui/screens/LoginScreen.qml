import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Morvelo

// The nickname screen of the offline path: no account, only a name for this device.
Page {
    id: page

    // The profile has been saved; the gate shows the home screen.
    signal ready(string displayName)

    readonly property LoginController controller: LoginController {
        documentsFolder: AppEnvironment.documentsFolder
        onReady: displayName => page.ready(displayName)
    }

    function submit() {
        controller.submit(nicknameField.text)
    }

    Component.onCompleted: nicknameField.forceActiveFocus()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(380, page.width - 48)
        spacing: 12

        LogoMark {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 64
            Layout.preferredHeight: 64
        }

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Morvelo"
            font.pixelSize: 30
            font.weight: Font.Medium
        }

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Go · Baduk · Weiqi"
            color: AppTheme.colors.onSurfaceVariant
        }

        Item { Layout.preferredHeight: 12 }

        Label {
            text: "Takma adın"
            color: nicknameField.activeFocus ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
            font.pixelSize: 12
        }

        TextField {
            id: nicknameField
            objectName: "nicknameField"
            Layout.fillWidth: true
            enabled: !page.controller.busy
            maximumLength: 40
            Material.accent: page.controller.errorText ? AppTheme.colors.error : AppTheme.colors.primary
            onAccepted: page.submit()
        }

        Label {
            objectName: "errorLabel"
            Layout.fillWidth: true
            visible: page.controller.errorText !== ""
            text: page.controller.errorText
            color: AppTheme.colors.error
            wrapMode: Text.Wrap
            font.pixelSize: 12
        }

        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: AppTheme.colors.onSurfaceVariant
            text: "Bu bir hesap oluşturmaz — sadece bu cihazda oyunlarını bu adla saklarız."
        }

        Button {
            id: continueButton
            objectName: "continueButton"
            Layout.fillWidth: true
            Layout.topMargin: 8
            implicitHeight: 48
            Material.background: AppTheme.colors.primary
            Material.foreground: AppTheme.colors.onPrimary
            enabled: !page.controller.busy
            text: page.controller.busy ? "" : "Devam Et"
            font.capitalization: Font.MixedCase
            onClicked: page.submit()

            BusyIndicator {
                anchors.centerIn: parent
                visible: page.controller.busy
                running: visible
                implicitWidth: 28
                implicitHeight: 28
            }
        }
    }
}
