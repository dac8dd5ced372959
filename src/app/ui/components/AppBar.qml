import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Morvelo

// A top app bar with a centred title, a back button while there is a screen to return to,
// and the actions given as children.
ToolBar {
    id: bar

    property string title
    property bool showBack: Navigation.stack !== null && Navigation.stack.depth > 1
    default property alias actions: actionRow.data

    Material.foreground: AppTheme.colors.onSurface
    background: Rectangle {
        implicitHeight: 64
        color: AppTheme.colors.surfaceContainer
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4

        Item {
            Layout.preferredWidth: Math.max(backButton.implicitWidth, actionRow.implicitWidth)
            Layout.fillHeight: true
            ToolButton {
                id: backButton
                objectName: "backButton"
                visible: bar.showBack
                anchors.verticalCenter: parent.verticalCenter
                icon.source: "qrc:/qt/qml/Morvelo/icons/back.svg"
                ToolTip.visible: hovered
                ToolTip.text: "Geri"
                onClicked: Navigation.back()
            }
        }

        Label {
            Layout.fillWidth: true
            text: bar.title
            font.pixelSize: 22
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
        }

        Item {
            Layout.preferredWidth: Math.max(backButton.implicitWidth, actionRow.implicitWidth)
            Layout.fillHeight: true
            Row {
                id: actionRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
