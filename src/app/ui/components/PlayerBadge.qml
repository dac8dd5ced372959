import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvelo

// One player's badge above the board: a stone-coloured dot, the colour's name and the
// clock, framed while it is this player's turn.
Rectangle {
    id: badge

    property bool blackStone: true
    property string label
    property string clockText
    property bool active: false

    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 12
    radius: 10
    color: AppTheme.colors.surfaceContainer
    border.width: active ? 2 : 0
    border.color: AppTheme.colors.primary

    ColumnLayout {
        id: content
        anchors.centerIn: parent
        spacing: 2
        RowLayout {
            spacing: 6
            StoneDot {
                objectName: "stoneDot"
                blackStone: badge.blackStone
            }
            Label {
                text: badge.label
                font.weight: Font.Medium
            }
        }
        Label {
            objectName: "clock"
            Layout.alignment: Qt.AlignHCenter
            visible: badge.clockText !== ""
            text: badge.clockText
            font.family: "monospace"
        }
    }
}
