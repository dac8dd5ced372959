import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Morvelo

// The account screen of a configured installation: sign in by user name, create an account,
// ask for a password-reset mail. The controller validates and runs the account operations.
Page {
    id: page

    // Somebody is signed in and the remembered login is up to date; the gate shows home.
    signal authenticated()
    // 0 the sign-in form, 1 the registration form.
    property alias tabIndex: tabs.currentIndex

    readonly property AuthController controller: AuthController {
        onCredentialsLoaded: (username, password) => {
            loginUsername.text = username
            loginPassword.text = password
        }
        onAuthenticated: page.authenticated()
        onRegisteredPendingConfirmation: username => {
            loginUsername.text = username
            tabs.currentIndex = 0
            registeredDialog.open()
        }
        onPasswordResetRequested: confirmation => {
            resetSentDialog.confirmation = confirmation
            resetSentDialog.open()
        }
        onMessageRequested: text => Navigation.showMessage(text)
    }

    Component.onCompleted: {
        controller.start()
        loginUsername.forceActiveFocus()
    }

    component FieldLabel: Label {
        font.pixelSize: 12
        color: AppTheme.colors.onSurfaceVariant
    }

    // A validation text under a field; takes no room while there is none.
    component FieldError: Label {
        Layout.fillWidth: true
        visible: text !== ""
        color: AppTheme.colors.error
        wrapMode: Text.Wrap
        font.pixelSize: 12
    }

    // The error line of a form: the account service's refusal, as it was given.
    component FormError: Label {
        Layout.fillWidth: true
        visible: text !== ""
        color: AppTheme.colors.error
        wrapMode: Text.Wrap
    }

    // A password field with an eye button that shows or hides what was typed.
    component PasswordField: TextField {
        id: passwordField
        property bool hidden: true
        Layout.fillWidth: true
        echoMode: hidden ? TextInput.Password : TextInput.Normal
        rightPadding: eye.width + 4

        ToolButton {
            id: eye
            objectName: "eyeButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            icon.source: "qrc:/qt/qml/Morvelo/icons/" + (passwordField.hidden ? "visibility" : "visibility_off") + ".svg"
            icon.color: AppTheme.colors.onSurfaceVariant
            onClicked: passwordField.hidden = !passwordField.hidden
        }
    }

    // The full-width submit button; a small progress ring replaces its text while busy.
    component SubmitButton: FilledButton {
        property bool busy: false
        Layout.fillWidth: true
        Layout.topMargin: 4
        implicitHeight: 48
        enabled: !busy
        font.capitalization: Font.MixedCase

        BusyIndicator {
            anchors.centerIn: parent
            visible: parent.busy
            running: visible
            implicitWidth: 28
            implicitHeight: 28
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(420, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            spacing: 8

            Item { Layout.preferredHeight: 24 }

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

            Item { Layout.preferredHeight: 8 }

            Pane {
                Layout.fillWidth: true
                padding: 0
                Material.elevation: 2
                Material.background: AppTheme.colors.surfaceContainerLow

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    TabBar {
                        id: tabs
                        objectName: "tabs"
                        Layout.fillWidth: true
                        Material.background: "transparent"

                        TabButton {
                            objectName: "loginTab"
                            text: "Giriş Yap"
                            font.capitalization: Font.MixedCase
                        }
                        TabButton {
                            objectName: "registerTab"
                            text: "Hesap Oluştur"
                            font.capitalization: Font.MixedCase
                        }
                    }

                    StackLayout {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 440
                        currentIndex: tabs.currentIndex

                        // Sign-in form.
                        ColumnLayout {
                            spacing: 4

                            Item { Layout.preferredHeight: 8 }
                            FieldLabel { text: "Kullanıcı adı"; Layout.leftMargin: 16 }
                            TextField {
                                id: loginUsername
                                objectName: "loginUsername"
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                onAccepted: loginPassword.forceActiveFocus()
                            }
                            FieldError {
                                objectName: "loginUsernameError"
                                Layout.leftMargin: 16
                                text: page.controller.loginUsernameError
                            }

                            FieldLabel { text: "Şifre"; Layout.leftMargin: 16; Layout.topMargin: 4 }
                            PasswordField {
                                id: loginPassword
                                objectName: "loginPassword"
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                onAccepted: page.controller.submitLogin(loginUsername.text, loginPassword.text)
                            }
                            FieldError {
                                objectName: "loginPasswordError"
                                Layout.leftMargin: 16
                                text: page.controller.loginPasswordError
                            }

                            RowLayout {
                                Layout.fillWidth: true
                                Layout.leftMargin: 4
                                Layout.rightMargin: 16
                                spacing: 0

                                CheckBox {
                                    id: rememberBox
                                    objectName: "rememberMe"
                                    Layout.alignment: Qt.AlignTop
                                    checked: page.controller.rememberMe
                                    onToggled: page.controller.rememberMe = checked
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 10
                                    spacing: 2
                                    Label { text: "Beni hatırla" }
                                    Label {
                                        Layout.fillWidth: true
                                        text: "Bu cihazda kullanıcı adı ve şifreni saklar, bir sonraki açılışta otomatik giriş yapar."
                                        wrapMode: Text.Wrap
                                        font.pixelSize: 12
                                        color: AppTheme.colors.onSurfaceVariant
                                    }
                                    TapHandler { onTapped: page.controller.rememberMe = !page.controller.rememberMe }
                                }
                            }

                            Button {
                                objectName: "forgotPasswordButton"
                                Layout.alignment: Qt.AlignRight
                                Layout.rightMargin: 8
                                flat: true
                                Material.foreground: AppTheme.colors.primary
                                text: "Şifremi unuttum"
                                font.capitalization: Font.MixedCase
                                enabled: !page.controller.loginBusy
                                onClicked: forgotDialog.openFor(loginUsername.text.trim())
                            }

                            FormError {
                                objectName: "loginError"
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                text: page.controller.loginError
                            }

                            SubmitButton {
                                objectName: "loginButton"
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                busy: page.controller.loginBusy
                                text: busy ? "" : "Giriş Yap"
                                onClicked: page.controller.submitLogin(loginUsername.text, loginPassword.text)
                            }

                            Item { Layout.fillHeight: true }
                        }

                        // Registration form.
                        ColumnLayout {
                            spacing: 4

                            Item { Layout.preferredHeight: 8 }
                            FieldLabel { text: "Kullanıcı adı"; Layout.leftMargin: 16 }
                            TextField {
                                id: registerUsername
                                objectName: "registerUsername"
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                onAccepted: registerEmail.forceActiveFocus()
                            }
                            FieldError {
                                objectName: "registerUsernameError"
                                Layout.leftMargin: 16
                                text: page.controller.registerUsernameError
                            }

                            FieldLabel { text: "E-posta"; Layout.leftMargin: 16; Layout.topMargin: 4 }
                            TextField {
                                id: registerEmail
                                objectName: "registerEmail"
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                onAccepted: registerPassword.forceActiveFocus()
                            }
                            FieldError {
                                objectName: "registerEmailError"
                                Layout.leftMargin: 16
                                text: page.controller.registerEmailError
                            }

                            FieldLabel { text: "Şifre"; Layout.leftMargin: 16; Layout.topMargin: 4 }
                            PasswordField {
                                id: registerPassword
                                objectName: "registerPassword"
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                onAccepted: page.controller.submitRegistration(registerUsername.text, registerEmail.text, registerPassword.text)
                            }
                            FieldError {
                                objectName: "registerPasswordError"
                                Layout.leftMargin: 16
                                text: page.controller.registerPasswordError
                            }

                            FormError {
                                objectName: "registerError"
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                Layout.topMargin: 8
                                text: page.controller.registerError
                            }

                            SubmitButton {
                                objectName: "registerButton"
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                Layout.topMargin: 8
                                busy: page.controller.registerBusy
                                text: busy ? "" : "Hesap Oluştur"
                                onClicked: page.controller.submitRegistration(registerUsername.text, registerEmail.text, registerPassword.text)
                            }

                            Item { Layout.fillHeight: true }
                        }
                    }
                }
            }

            Item { Layout.preferredHeight: 24 }
        }
    }

    AppDialog {
        id: forgotDialog
        objectName: "forgotPasswordDialog"
        title: "Şifremi unuttum"

        function openFor(username) {
            forgotUsername.text = username
            open()
        }

        onOpened: forgotUsername.forceActiveFocus()

        ColumnLayout {
            width: parent.width
            spacing: 8

            DialogText {
                Layout.fillWidth: true
                text: "Kullanıcı adını gir — hesabına kayıtlı e-postaya bir şifre yenileme bağlantısı gönderelim."
            }
            FieldLabel { text: "Kullanıcı adı"; Layout.topMargin: 8 }
            TextField {
                id: forgotUsername
                objectName: "forgotUsername"
                Layout.fillWidth: true
                onAccepted: sendLink.clicked()
            }
        }

        footer: DialogButtonBox {
            // Both action roles: they keep this order, and a blank name keeps the dialog open.
            DialogButton {
                objectName: "cancelReset"
                text: "Vazgeç"
                DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
                onClicked: forgotDialog.close()
            }
            DialogButton {
                id: sendLink
                objectName: "sendResetLink"
                text: "Bağlantı Gönder"
                DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
                onClicked: {
                    if (page.controller.requestPasswordReset(forgotUsername.text))
                        forgotDialog.close()
                }
            }
        }
    }

    AppDialog {
        id: resetSentDialog
        objectName: "resetSentDialog"
        title: "Kontrol et"
        property string confirmation

        DialogText {
            objectName: "resetSentText"
            text: resetSentDialog.confirmation
        }

        footer: DialogButtonBox {
            DialogButton {
                objectName: "closeResetSent"
                text: "Tamam"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
    }

    AppDialog {
        id: registeredDialog
        objectName: "registeredDialog"
        title: "Kaydınız oluşturuldu"

        DialogText {
            text: "Hesabınız oluşturuldu. Giriş yapabilmek için önce e-postanıza gönderdiğimiz onay bağlantısına tıklaman gerekiyor. Onayladıktan sonra kullanıcı adın ve şifrenle buradan giriş yapabilirsin."
        }

        footer: DialogButtonBox {
            DialogButton {
                objectName: "closeRegistered"
                text: "Tamam"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
    }
}
