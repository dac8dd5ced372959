import QtQuick
import QtQuick.Controls
import Morvelo

// Asks before an action that cannot be taken back: `text`, "Vazgeç" and the action's own
// button (`confirmText`), drawn as destructive. `confirmed()` reports the yes.
AppDialog {
    id: dialog

    property alias text: body.text
    property string confirmText
    signal confirmed()

    DialogText {
        id: body
    }

    footer: DialogButtonBox {
        DialogButton {
            objectName: "cancelButton"
            text: "Vazgeç"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        DialogButton {
            objectName: "confirmButton"
            text: dialog.confirmText
            destructive: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }

    onAccepted: confirmed()
}
