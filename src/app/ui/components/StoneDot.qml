import QtQuick
import Morvelo

// A small stone of one colour for badges and choices. Its rim keeps a black stone visible
// on the dark theme's near-black surfaces and a white one on the light theme's.
Rectangle {
    property bool blackStone: true

    implicitWidth: 14
    implicitHeight: 14
    radius: width / 2
    color: blackStone ? "#1b1b1b" : "#f7f5f0"
    border.width: 1.5
    border.color: blackStone ? (AppTheme.dark ? AppTheme.colors.onSurfaceVariant : "#1b1b1b")
                             : AppTheme.colors.outline
}
