import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvelo

// A free board: stones placed and removed without rules; the position exports as SGF.
Page {
    id: page

    required property int boardSize
    // Messages lie over the hint line, which holds no control.
    readonly property Item messageArea: hint

    readonly property DemoBoardController controller: DemoBoardController {
        boardSize: page.boardSize
        onMessageRequested: text => Navigation.showMessage(text)
    }

    header: AppBar {
        title: page.controller.title
        ToolButton {
            objectName: "clearButton"
            icon.source: "qrc:/qt/qml/Morvelo/icons/sweep.svg"
            ToolTip.visible: hovered
            ToolTip.text: "Tahtayı temizle"
            onClicked: page.controller.clear()
        }
        ToolButton {
            objectName: "exportButton"
            icon.source: "qrc:/qt/qml/Morvelo/icons/download.svg"
            ToolTip.visible: hovered
            ToolTip.text: "Pozisyonu SGF olarak kaydet"
            onClicked: sgfFiles.exportToFile(page.controller.setupSgf(), page.controller.exportFileName())
        }
    }

    SgfFileIo {
        id: sgfFiles
        onExported: path => page.controller.exportFinished(path)
        onFailed: message => page.controller.exportFailed(message)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Label {
            id: hint
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: AppTheme.colors.onSurfaceVariant
            text: "Bir taş aracı seç, tahtaya dokunarak taş diz. Bu tahta \"Oyunlarım\" listesine kaydedilmez."
        }

        GoBoardWidget {
            id: board
            objectName: "board"
            Layout.fillWidth: true
            Layout.fillHeight: true
            board: page.controller.board
            interactive: true
            showCoordinates: true
            previewColor: page.controller.previewColor
            onTapped: (x, y) => page.controller.tapPoint(x, y)
        }

        SegmentedChoice {
            objectName: "toolChoice"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(420, parent.width)
            currentValue: page.controller.tool
            options: [
                { text: "Siyah", value: 1, stone: 1 },
                { text: "Beyaz", value: 2, stone: 2 },
                { text: "Sil", value: 0, icon: "close" }
            ]
            onActivated: value => page.controller.tool = value
        }
    }
}
