import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Morvelo

// A full-width menu entry of height 56 with an icon, in the secondary container colours.
Button {
    id: button

    property string iconName

    implicitHeight: 56
    display: AbstractButton.TextBesideIcon
    icon.source: iconName ? "qrc:/qt/qml/Morvelo/icons/" + iconName + ".svg" : ""
    icon.color: enabled ? AppTheme.colors.onSecondaryContainer : AppTheme.colors.outline
    font.pixelSize: 16
    font.capitalization: Font.MixedCase
    Material.background: AppTheme.colors.secondaryContainer
    Material.foreground: AppTheme.colors.onSecondaryContainer
    Material.elevation: 0
}
