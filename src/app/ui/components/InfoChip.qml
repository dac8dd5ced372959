import QtQuick
import QtQuick.Controls
import Morvelo

// A small label in a tinted, rounded box: facts about a game shown in its app bar.
Rectangle {
    property alias text: chipLabel.text
    objectName: "chip"
    implicitWidth: chipLabel.implicitWidth + 20
    implicitHeight: 28
    radius: 8
    color: AppTheme.colors.secondaryContainer
    Label {
        id: chipLabel
        anchors.centerIn: parent
        color: AppTheme.colors.onSecondaryContainer
    }
}
