import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// One choice out of a few, as a row of joined segments. `options` is a list of
// { text, value, icon (optional icon name), stone (optional: 1 black, 2 white, drawn as a
// stone in its own colours rather than a tinted icon) }; `activated(value)` reports a choice.
RowLayout {
    id: choice

    property var options: []
    property var currentValue
    signal activated(var value)

    spacing: -1  // neighbouring segments share one border line

    Repeater {
        model: choice.options

        delegate: AbstractButton {
            id: segment

            required property var modelData
            required property int index
            readonly property bool selected: modelData.value === choice.currentValue

            objectName: "segment_" + modelData.text
            Layout.fillWidth: true
            Layout.preferredWidth: 1000  // equal shares of the row
            implicitHeight: 40
            implicitWidth: contentRow.implicitWidth + 24
            checkable: false
            onClicked: choice.activated(modelData.value)

            // The outer ends are rounded: the first and last segments draw a pill that reaches
            // past their inner edge, where the clip cuts it square.
            background: Item {
                clip: true
                readonly property bool first: segment.index === 0
                readonly property bool last: segment.index === choice.options.length - 1
                Rectangle {
                    x: parent.first ? 0 : -radius
                    width: parent.width + (parent.first ? 0 : radius) + (parent.last ? 0 : radius)
                    height: parent.height
                    radius: (parent.first || parent.last) ? height / 2 : 0
                    color: segment.selected ? AppTheme.colors.secondaryContainer
                                            : (segment.hovered ? Qt.rgba(AppTheme.colors.onSurface.r, AppTheme.colors.onSurface.g, AppTheme.colors.onSurface.b, 0.06) : "transparent")
                    border.color: AppTheme.colors.outline
                    border.width: 1
                }
            }

            contentItem: Item {
                Row {
                    id: contentRow
                    anchors.centerIn: parent
                    spacing: 6
                    StoneDot {
                        visible: !!segment.modelData.stone
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        blackStone: segment.modelData.stone === 1
                    }
                    IconImage {
                        visible: !!segment.modelData.icon
                        anchors.verticalCenter: parent.verticalCenter
                        source: segment.modelData.icon ? "qrc:/qt/qml/Morvelo/icons/" + segment.modelData.icon + ".svg" : ""
                        sourceSize: Qt.size(18, 18)
                        color: label.color
                    }
                    Label {
                        id: label
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData.text
                        font.weight: Font.Medium
                        color: segment.selected ? AppTheme.colors.onSecondaryContainer : AppTheme.colors.onSurface
                    }
                }
            }
        }
    }
}
