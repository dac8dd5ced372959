import QtQuick
import Morvelo

// The filled call-to-action button.
AppButton {
    kind: AppButton.Filled
}
