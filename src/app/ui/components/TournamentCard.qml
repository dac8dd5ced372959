import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// One row of the tournament screens: an icon, a bold title, a subtitle and, when it leads
// somewhere, a chevron.
ItemDelegate {
    id: card

    property string title
    property string subtitle
    property string iconName
    property bool chevron: true

    padding: 14
    background: Rectangle {
        radius: 12
        color: card.hovered && card.chevron ? AppTheme.colors.surfaceContainerHigh : AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant
    }

    contentItem: RowLayout {
        spacing: 16
        IconImage {
            Layout.alignment: Qt.AlignVCenter
            source: "qrc:/qt/qml/Morvelo/icons/" + card.iconName + ".svg"
            sourceSize: Qt.size(26, 26)
            color: AppTheme.colors.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "cardTitle"
                Layout.fillWidth: true
                text: card.title
                font.bold: true
                font.pixelSize: 15
                elide: Text.ElideRight
            }
            Label {
                objectName: "cardSubtitle"
                Layout.fillWidth: true
                visible: text !== ""
                text: card.subtitle
                wrapMode: Text.Wrap
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        IconImage {
            Layout.alignment: Qt.AlignVCenter
            visible: card.chevron
            source: "qrc:/qt/qml/Morvelo/icons/chevron_right.svg"
            sourceSize: Qt.size(24, 24)
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
