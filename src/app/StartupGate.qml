import QtQuick
import Morvelo

// The first screen of the stack: the splash while the gate decides, then the nickname screen
// (offline), the account screen (with a backend) or the home screen.
Item {
    id: gatePage

    readonly property StartupGateController controller: StartupGateController {
        documentsFolder: AppEnvironment.documentsFolder
    }

    Component.onCompleted: controller.start()

    Loader {
        id: shown
        objectName: "gateContent"
        anchors.fill: parent
        sourceComponent: {
            switch (gatePage.controller.screen) {
            case StartupGateController.Nickname: return nicknameScreen
            case StartupGateController.Account: return accountScreen
            case StartupGateController.Home: return homeScreen
            default: return splash
            }
        }
    }

    Component {
        id: splash
        LogoSplash {}
    }

    Component {
        id: nicknameScreen
        LoginScreen {
            onReady: displayName => gatePage.controller.acceptProfile(displayName)
        }
    }

    Component {
        id: accountScreen
        AuthScreen {
            onAuthenticated: gatePage.controller.acceptSignIn()
        }
    }

    Component {
        id: homeScreen
        HomeScreen {
            name: gatePage.controller.displayName
            onLogoutRequested: gatePage.controller.logout()
        }
    }
}
