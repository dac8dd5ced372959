import QtQuick
import QtQuick.Controls
import Morvelo

// A full-width menu entry of height 56 with an icon: the tonal button at menu size.
AppButton {
    property string iconName

    implicitHeight: 56
    display: AbstractButton.TextBesideIcon
    icon.source: iconName ? "qrc:/qt/qml/Morvelo/icons/" + iconName + ".svg" : ""
    icon.width: 24
    icon.height: 24
    font.pixelSize: 16
}
