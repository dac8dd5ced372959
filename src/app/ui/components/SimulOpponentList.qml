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

    // The repeated rows sit in Columns, not in the layout: Qt 6.4's layouts can read a delegate
    // the Repeater has just destroyed when the model changes (people come and go live).
    Column {
        Layout.fillWidth: true
        Repeater {
            model: list.picker.users.length === 0 ? list.emptyLines : []
            delegate: Label {
                required property string modelData
                required property int index
                objectName: "emptyLine" + index
                width: parent ? parent.width : 0
                topPadding: 4
                text: modelData
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: index === 0 ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
            }
        }
    }

    Column {
        Layout.fillWidth: true
        Repeater {
            model: list.picker.users
            delegate: CheckDelegate {
                id: row
                required property var modelData
                objectName: "user_" + modelData.username
                width: parent ? parent.width : 0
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
}
