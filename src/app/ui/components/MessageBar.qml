import QtQuick
import QtQuick.Controls
import Morvelo

// A transient message at the bottom of the window; a new message replaces the current one.
Rectangle {
    id: bar

    property string text
    readonly property bool shown: hideTimer.running
    property int durationMs: 4000

    function show(message) {
        text = message
        hideTimer.restart()
    }

    function hide() {
        hideTimer.stop()
    }

    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 16
    width: Math.min(560, (parent ? parent.width : 600) - 32)
    height: label.implicitHeight + 28
    radius: 4
    color: AppTheme.colors.inverseSurface
    opacity: shown ? 1 : 0
    visible: opacity > 0
    z: 100

    Behavior on opacity {
        NumberAnimation { duration: 150 }
    }

    Label {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        text: bar.text
        color: AppTheme.colors.inverseOnSurface
    }

    Timer {
        id: hideTimer
        interval: bar.durationMs
    }

    MouseArea {
        anchors.fill: parent
        onClicked: bar.hide()
    }
}
