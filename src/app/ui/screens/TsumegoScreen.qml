import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Morvelo

// One problem: the task, the board, the verdict and the retry / next buttons.
Page {
    id: page

    // A built-in problem by its place in the collection, or a TsumegoCategory index for
    // generated problems (then `problemIndex` is ignored).
    property int problemIndex: 0
    property int category: -1

    readonly property TsumegoController controller: TsumegoController {
        onCloseRequested: Navigation.back()
    }

    Component.onCompleted: {
        if (category >= 0)
            controller.openGenerated(category)
        else
            controller.openBuiltIn(problemIndex)
    }

    header: AppBar { title: page.controller.title }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Label {
            objectName: "description"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: page.controller.description
            font.pixelSize: 15
        }

        GoBoardWidget {
            objectName: "board"
            Layout.fillWidth: true
            Layout.fillHeight: true
            board: page.controller.board
            interactive: page.controller.acceptsTaps
            showCoordinates: true
            previewColor: page.controller.previewColor
            onTapped: (x, y) => page.controller.tapPoint(x, y)
        }

        // Its room is kept while there is no message (two lines at least), so that the
        // board does not shrink under the mouse when the verdict appears.
        Rectangle {
            objectName: "messageBox"
            readonly property bool hasMessage: page.controller.message !== ""
            Layout.fillWidth: true
            implicitHeight: Math.max(messageText.implicitHeight, 2 * messageMetrics.height) + 24
            radius: 12
            readonly property color tint: page.controller.messageTone === "solved" ? "#2E7D32"
                                        : page.controller.messageTone === "failed" ? "#C62828" : "#1565C0"
            color: hasMessage ? Qt.rgba(tint.r, tint.g, tint.b, page.controller.messageTone === "info" ? 0.10 : 0.15)
                              : "transparent"
            border.color: hasMessage ? Qt.rgba(tint.r, tint.g, tint.b, 0.45) : "transparent"
            FontMetrics {
                id: messageMetrics
                font: messageText.font
            }
            Label {
                id: messageText
                anchors.fill: parent
                anchors.margins: 12
                wrapMode: Text.Wrap
                verticalAlignment: Text.AlignVCenter
                text: page.controller.message
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppButton {
                objectName: "retryButton"
                Layout.fillWidth: true
                text: "Tekrar Dene"
                font.capitalization: Font.MixedCase
                onClicked: page.controller.retry()
            }
            FilledButton {
                objectName: "advanceButton"
                Layout.fillWidth: true
                text: page.controller.advanceText
                enabled: page.controller.advanceEnabled
                font.capitalization: Font.MixedCase
                onClicked: page.controller.advance()
            }
        }
    }
}
