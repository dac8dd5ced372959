import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Morvelo

// A modal dialog in the application's colours, centred in the window over a scrim.
// Text goes in DialogText; buttons in a DialogButtonBox `footer` of DialogButtons.
Dialog {
    id: dialog

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    // Material's sum of the parts, less the background that has no size of its own: the
    // style's formula reports a binding loop while wrapped text settles its height.
    implicitHeight: contentHeight + topPadding + bottomPadding
                    + (header && header.visible ? header.implicitHeight + spacing : 0)
                    + (footer && footer.visible ? footer.implicitHeight + spacing : 0)
    modal: true
    padding: 24
    topPadding: 8
    bottomPadding: 8

    Material.background: AppTheme.colors.surfaceContainerHigh
    Material.foreground: AppTheme.colors.onSurface

    background: Rectangle {
        color: AppTheme.colors.surfaceContainerHigh
        radius: 28
    }

    header: Label {
        visible: dialog.title !== ""
        text: dialog.title
        elide: Label.ElideRight
        padding: 24
        bottomPadding: 8
        font.pixelSize: 22
    }

    // Material's button box paints a square background over the dialog's rounded corners.
    Component.onCompleted: {
        if (footer && footer.background)
            footer.background.visible = false
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.32)
    }
}
