import QtQuick
import QtQuick.Controls
import Morvelo

// A transient message; a new message replaces the current one. It never hides a control: it
// lies over the current page's `messageArea` when the page names one (a part of the screen
// that holds only text), else just under the page's header, and clicks pass through it.
Rectangle {
    id: bar

    property string text
    readonly property bool shown: hideTimer.running
    property int durationMs: 4000

    function show(message) {
        text = message
        place()
        // Once more after the screen that asked has finished its layout.
        Qt.callLater(place)
        hideTimer.restart()
    }

    function hide() {
        hideTimer.stop()
    }

    // Where the bar goes, in its parent's coordinates: the page's message area, or the top of
    // the page's content, or the top of the window without a page.
    function targetArea() {
        const page = Navigation.stack ? Navigation.stack.currentItem : null
        const area = page && page.messageArea ? page.messageArea : null
        if (area && area.visible)
            return area.mapToItem(parent, 0, 0, area.width, area.height)
        if (page && page.contentItem)
            return page.contentItem.mapToItem(parent, 0, 8, page.contentItem.width, bar.height)
        return Qt.rect(0, 8, parent.width, bar.height)
    }

    function place() {
        if (!parent)
            return
        const area = targetArea()
        width = Math.max(0, Math.min(560, area.width - 16, parent.width - 32))
        x = area.x + (area.width - width) / 2
        // Centred on the area; one taller than the area grows upwards, over the page's margin,
        // never onto what lies under the area.
        y = Math.min(area.y + Math.max(0, (area.height - height) / 2), area.y + area.height - height)
    }

    height: label.implicitHeight + 28
    radius: 8
    color: AppTheme.colors.inverseSurface
    opacity: shown ? 1 : 0
    visible: opacity > 0
    z: 100

    Behavior on opacity {
        NumberAnimation { duration: 150 }
    }

    onHeightChanged: if (shown) place()

    Connections {
        target: bar.parent
        function onWidthChanged() { if (bar.shown) bar.place() }
        function onHeightChanged() { if (bar.shown) bar.place() }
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
}
