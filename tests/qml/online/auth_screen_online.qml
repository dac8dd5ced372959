import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo
import MorveloOnlineTest

Item {
    id: root
    width: 600
    height: 900

    StackView {
        id: stack
        anchors.fill: parent
    }

    MessageBar {
        id: messageBar
    }

    Component {
        id: authScreen
        AuthScreen {}
    }

    SignalSpy {
        id: authenticatedSpy
        signalName: "authenticated"
    }

    TestCase {
        name: "AuthScreen"
        when: windowShown
        visible: true

        property var page

        function init() {
            OnlineTestSupport.signOut()
            Navigation.stack = stack
            Navigation.messageBar = messageBar
            page = stack.push(authScreen, {}, StackView.Immediate)
            authenticatedSpy.target = page
            authenticatedSpy.clear()
            waitForRendering(page)
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
            OnlineTestSupport.setConfirmEmail(false)
        }

        function field(name) {
            return findChild(page, name)
        }

        function showTab(index) {
            mouseClick(field(index === 0 ? "loginTab" : "registerTab"))
            tryCompare(field("tabs"), "currentIndex", index)
            waitForRendering(page)
        }

        function typeAndSubmit(fieldName) {
            field(fieldName).forceActiveFocus()
            keyClick(Qt.Key_Return)
        }

        // Registers through the form (Enter in the password field submits) and signs out again.
        function registerThroughTheForm(username, password) {
            showTab(1)
            field("registerUsername").text = username
            field("registerEmail").text = username + "@example.org"
            field("registerPassword").text = password
            typeAndSubmit("registerPassword")
            // Busy at once: the button is disabled and shows its progress ring.
            verify(!field("registerButton").enabled)
            compare(field("registerButton").text, "")
            tryCompare(authenticatedSpy, "count", 1, 20000)
            verify(field("registerButton").enabled)
            OnlineTestSupport.signOut()
            authenticatedSpy.clear()
        }

        function test_validationTexts() {
            verify(field("loginUsername").activeFocus)
            mouseClick(field("loginButton"))
            compare(field("loginUsernameError").text, "Kullanıcı adını gir")
            compare(field("loginPasswordError").text, "Şifreni gir")
            verify(field("loginButton").enabled)

            field("loginUsername").text = "  ali "
            mouseClick(field("loginButton"))
            compare(field("loginUsernameError").text, "")
            verify(!field("loginUsernameError").visible)
            compare(field("loginPasswordError").text, "Şifreni gir")

            showTab(1)
            const cases = [
                { username: " al ", email: "ali.example.org", password: "12345",
                  errors: ["En az 3 karakter olmalı", "Geçerli bir e-posta gir", "En az 6 karakter olmalı"] },
                { username: "  a l ", email: "@", password: "      ", errors: ["", "", ""] },
            ]
            OnlineTestSupport.setConfirmEmail(true)  // the valid row must not sign anybody in
            for (const c of cases) {
                field("registerUsername").text = c.username
                field("registerEmail").text = c.email
                field("registerPassword").text = c.password
                mouseClick(field("registerButton"))
                compare(field("registerUsernameError").text, c.errors[0], c.username)
                compare(field("registerEmailError").text, c.errors[1], c.email)
                compare(field("registerPasswordError").text, c.errors[2], c.password)
            }
            // The valid row went to the service, which judged the address.
            tryCompare(page.controller, "registerBusy", false, 20000)
            compare(field("registerError").text, "Geçerli bir e-posta adresi gir.")
        }

        function test_signInByEnterWithBusyStateAndErrorLine() {
            const name = OnlineTestSupport.uniqueName("enter")
            registerThroughTheForm(name, "secret-pw")
            showTab(0)
            field("loginUsername").text = name
            field("loginPassword").text = "wrong-pw"
            typeAndSubmit("loginPassword")
            verify(!field("loginButton").enabled)
            verify(!field("forgotPasswordButton").enabled)
            tryCompare(field("loginError"), "text", "E-posta ya da şifre hatalı.", 20000)
            verify(field("loginError").visible)
            verify(field("loginButton").enabled)
            verify(field("forgotPasswordButton").enabled)

            field("loginPassword").text = "secret-pw"
            typeAndSubmit("loginPassword")
            compare(field("loginError").text, "")
            tryCompare(authenticatedSpy, "count", 1, 20000)
            verify(OnlineTestSupport.signedIn())
        }

        function test_eyeButtonShowsThePassword() {
            const password = field("loginPassword")
            compare(password.echoMode, TextInput.Password)
            const eye = findChild(password, "eyeButton")
            verify(eye.icon.source.toString().endsWith("visibility.svg"))
            mouseClick(eye)
            compare(password.echoMode, TextInput.Normal)
            verify(eye.icon.source.toString().endsWith("visibility_off.svg"))
            mouseClick(eye)
            compare(password.echoMode, TextInput.Password)
        }

        function test_forgotPasswordDialog() {
            field("loginUsername").text = "  someone "
            mouseClick(field("forgotPasswordButton"))
            const dialog = field("forgotPasswordDialog")
            tryCompare(dialog, "opened", true)
            compare(field("forgotUsername").text, "someone")

            field("forgotUsername").text = "   "
            mouseClick(findChild(dialog.footer, "sendResetLink"))
            wait(0)
            verify(dialog.opened)

            const name = OnlineTestSupport.uniqueName("nobody")
            field("forgotUsername").text = name
            mouseClick(findChild(dialog.footer, "sendResetLink"))
            tryCompare(dialog, "visible", false)
            const sent = field("resetSentDialog")
            tryCompare(sent, "opened", true, 20000)
            compare(field("resetSentText").text, "\"" + name + "\" kullanıcı adına ait bir hesap varsa, e-postasına bir şifre yenileme bağlantısı gönderdik. Bağlantıya tıklayıp yeni şifreni iki kez girdikten sonra buradan yeni şifrenle giriş yapabilirsin.")
            mouseClick(findChild(sent.footer, "closeResetSent"))
            tryCompare(sent, "visible", false)
        }

        function test_registrationNeedingConfirmationEndsOnTheSignInTab() {
            verify(OnlineTestSupport.setConfirmEmail(true))
            field("loginPassword").text = "typed-before"
            const name = OnlineTestSupport.uniqueName("pending")
            showTab(1)
            field("registerUsername").text = "  " + name + " "
            field("registerEmail").text = name + "@example.org"
            field("registerPassword").text = "secret-pw"
            mouseClick(field("registerButton"))
            const dialog = field("registeredDialog")
            tryCompare(dialog, "opened", true, 20000)
            compare(field("tabs").currentIndex, 0)
            compare(field("loginUsername").text, name)
            compare(field("loginPassword").text, "typed-before")
            compare(authenticatedSpy.count, 0)
            verify(!OnlineTestSupport.signedIn())
            mouseClick(findChild(dialog.footer, "closeRegistered"))
            tryCompare(dialog, "visible", false)
        }
    }
}
