import QtQuick
import QtQuick.Controls
import Morvelo

// A text button of a dialog's button box, its label as written.
Button {
    flat: true
    font.capitalization: Font.MixedCase
    font.weight: Font.Medium
}
