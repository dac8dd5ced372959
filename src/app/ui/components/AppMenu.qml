import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Morvelo

// A pop-up menu in the application's colours, with rounded corners.
Menu {
    Material.background: AppTheme.colors.surfaceContainer
    Material.foreground: AppTheme.colors.onSurface
    Material.elevation: 3
    // Clear of the window's edges.
    margins: 8
    topPadding: 8
    bottomPadding: 8

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        radius: 12
        color: AppTheme.colors.surfaceContainer
        border.color: AppTheme.colors.outlineVariant
    }
}
