import QtQuick
import QtQuick.Controls
import Morvelo

// Shown while the startup gate makes its first decision.
Item {
    Column {
        anchors.centerIn: parent
        spacing: 24

        LogoMark {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 120
        }

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: 36
            implicitHeight: 36
            running: true
        }
    }
}
