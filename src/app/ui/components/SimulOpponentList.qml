import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvelo

// The people a simul host may invite, each with a check box and an avatar, or `emptyLines`
// when nobody is offered. The picker holds the list and the ticks.
ColumnLayout {
    id: list

    required property SimulOpponentPicker picker
    property var emptyLines: []

    spacing: 0

    Repeater {
        model: list.picker.users.length === 0 ? list.emptyLines : []
        delegate: Label {
            required property string modelData
            required property int index
            objectName: "emptyLine" + index
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: modelData
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: index === 0 ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
        }
    }

    Repeater {
        model: list.picker.users
        delegate: CheckDelegate {
            id: row
            required property var modelData
            objectName: "user_" + modelData.username
            Layout.fillWidth: true
            // With a text the style puts the check box at the row's end (centred without one).
            text: modelData.username
            checked: modelData.checked
            onToggled: list.picker.setChecked(modelData.userId, checked)
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 32
                    implicitHeight: 32
                    radius: 16
                    color: AppTheme.colors.secondaryContainer
                    Label {
                        anchors.centerIn: parent
                        text: row.modelData.initial
                        color: AppTheme.colors.onSecondaryContainer
                        font.weight: Font.Bold
                    }
                }
                Label {
                    Layout.fillWidth: true
                    Layout.rightMargin: row.indicator.width + 8
                    text: row.text
                    elide: Text.ElideRight
                }
            }
        }
    }
}
