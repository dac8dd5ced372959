import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import Morvelo

// The filled call-to-action button, its label in the on-primary colour. Qt 6.4's Material
// style writes white on every highlighted button, which is unreadable on the dark theme's
// light primary.
Button {
    id: control

    highlighted: true
    icon.color: enabled ? AppTheme.colors.onPrimary : Material.hintTextColor

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.enabled ? AppTheme.colors.onPrimary : control.Material.hintTextColor
    }
}
