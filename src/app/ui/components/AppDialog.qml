import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Morvelo

// A modal dialog in the application's colours, centred in the window over a scrim.
// Buttons go in a DialogButtonBox `footer` of DialogButtons.
Dialog {
    id: dialog

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    modal: true
    padding: 24
    topPadding: 8

    Material.background: AppTheme.colors.surfaceContainerHigh
    Material.foreground: AppTheme.colors.onSurface

    background: Rectangle {
        color: AppTheme.colors.surfaceContainerHigh
        radius: 28
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.32)
    }
}
