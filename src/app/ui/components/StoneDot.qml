import QtQuick
import Morvelo

// A small stone of one colour for badges and choices, in the stone's own colours whatever
// the theme. An outline and a glint keep a black stone readable as a stone on the dark
// theme's near-black surfaces.
Rectangle {
    id: dot

    property bool blackStone: true

    implicitWidth: 14
    implicitHeight: 14
    radius: width / 2
    color: blackStone ? "#1b1b1b" : "#f7f5f0"
    border.width: 1
    border.color: AppTheme.colors.outline

    Rectangle {
        visible: dot.blackStone
        x: dot.width * 0.24
        y: dot.height * 0.2
        width: dot.width * 0.3
        height: width
        radius: width / 2
        color: Qt.rgba(1, 1, 1, 0.45)
    }
}
