import QtQuick
import QtQuick.Controls
import Morvelo

// Shown for the group modes (simul, tournament, rengo) when no online backend is configured.
AppDialog {
    title: "Çevrimiçi hesap gerekli"

    DialogText {
        text: "UBŞ, Turnuva ve Rengo modları, yapılandırılmış bir sunucuda çevrimiçi bir hesap gerektirir. Bu sürüm çevrimdışı çalışıyor."
    }

    footer: DialogButtonBox {
        DialogButton {
            text: "Tamam"
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
