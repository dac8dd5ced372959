import QtQuick
import Morvelo

// A text button of a dialog's button box, its label as written.
AppButton {
    kind: AppButton.Text
}
