import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Morvelo

// The root window: title, themes that follow the system, the screen stack whose first
// screen is the startup gate, and the message bar every screen shares.
ApplicationWindow {
    id: window

    width: 1000
    height: 760
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: "Morvelo"

    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.colors.surface
    Material.foreground: AppTheme.colors.onSurface
    color: AppTheme.colors.surface

    onClosing: close => close.accepted = Navigation.mayCloseWindow()

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: StartupGate {}
    }

    MessageBar {
        id: messageBar
        objectName: "messageBar"
    }

    // Every ToolTip.text shares one tooltip. Qt 6.4's Material one writes the window's
    // foreground on mid grey (hard to read on the light theme); it takes the inverse surface
    // colours instead, and closes when the screen changes under it.
    readonly property ToolTip sharedToolTip: stack.ToolTip.toolTip
    Binding {
        target: window.sharedToolTip.contentItem
        property: "color"
        value: AppTheme.colors.inverseOnSurface
    }
    Binding {
        target: window.sharedToolTip.background
        property: "color"
        value: AppTheme.colors.inverseSurface
    }
    Connections {
        target: stack
        function onCurrentItemChanged() { window.sharedToolTip.close() }
    }

    Component.onCompleted: {
        Navigation.stack = stack
        Navigation.messageBar = messageBar
        Navigation.window = window
    }
}
