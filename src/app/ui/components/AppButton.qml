import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import Morvelo

// The application's one button: a flat pill in the theme's colours, in three weights —
// filled (the screen's main action), tonal (other actions) and text (minor ones, dialogs).
// `destructive` paints it in the error colours; `selected` marks a tonal button that is
// switched on. Qt 6.4's Material buttons are raised grey slabs with white text on every
// highlighted one, which fits neither theme.
Button {
    id: control

    enum Kind { Filled, Tonal, Text }

    property int kind: AppButton.Tonal
    property bool destructive: false
    property bool selected: false

    readonly property color fillColor: {
        if (kind === AppButton.Text)
            return "transparent"
        if (!enabled)
            return Qt.rgba(AppTheme.colors.onSurface.r, AppTheme.colors.onSurface.g, AppTheme.colors.onSurface.b, 0.12)
        if (kind === AppButton.Filled)
            return destructive ? AppTheme.colors.error : AppTheme.colors.primary
        if (destructive)
            return AppTheme.colors.errorContainer
        return selected ? AppTheme.colors.tertiaryContainer : AppTheme.colors.secondaryContainer
    }
    readonly property color inkColor: {
        if (!enabled)
            return Qt.rgba(AppTheme.colors.onSurface.r, AppTheme.colors.onSurface.g, AppTheme.colors.onSurface.b, 0.38)
        if (kind === AppButton.Filled)
            return destructive ? AppTheme.colors.onError : AppTheme.colors.onPrimary
        if (kind === AppButton.Text)
            return destructive ? AppTheme.colors.error : AppTheme.colors.primary
        if (destructive)
            return AppTheme.colors.onErrorContainer
        return selected ? AppTheme.colors.onTertiaryContainer : AppTheme.colors.onSecondaryContainer
    }

    font.capitalization: Font.MixedCase
    font.weight: Font.Medium
    leftPadding: kind === AppButton.Text || display === AbstractButton.IconOnly ? 12 : 20
    rightPadding: leftPadding
    icon.width: 18
    icon.height: 18
    icon.color: inkColor

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.inkColor
    }

    background: Rectangle {
        implicitWidth: control.display === AbstractButton.IconOnly ? 40 : 64
        implicitHeight: 40
        radius: height / 2
        color: control.fillColor

        // The state layer of hover and press, in the label's colour.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.inkColor
            opacity: !control.enabled ? 0 : control.down ? 0.12 : control.hovered || control.visualFocus ? 0.08 : 0
        }
    }
}
