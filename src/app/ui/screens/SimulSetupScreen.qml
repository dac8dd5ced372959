import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvelo

// "UBŞ Başlat": board size, the host's colour and the people to invite; the new session then
// takes this screen's place.
Page {
    id: page

    required property string name
    // Shows these users instead of the lobby's (a JSON list of {user_id, username}): previews.
    property string previewUsers: ""
    // The host screen that takes this screen's place. It must come from a screen that outlives
    // this one (the list): a screen made from a component of this page would lose its QML
    // context, and with it every binding and handler, when this page is destroyed.
    property Component hostScreen: null

    header: AppBar { title: "UBŞ Başlat" }

    readonly property SimulSetupController controller: SimulSetupController {
        onMessageRequested: text => Navigation.showMessage(text)
        onSessionStarted: sessionId => Navigation.replace(page.hostScreen, { sessionId: sessionId })
    }
    readonly property SimulOpponentPicker picker: SimulOpponentPicker {
        myName: page.name
        onMessageRequested: text => Navigation.showMessage(text)
    }

    Component.onCompleted: {
        if (previewUsers !== "")
            picker.preview(previewUsers)
        else
            picker.open()
    }
    Component.onDestruction: picker.close()

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(520, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            spacing: 12

            Item { Layout.preferredHeight: 4 }
            Label {
                objectName: "introText"
                Layout.fillWidth: true
                text: page.controller.introText
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Label { text: "Tahta:"; Layout.preferredWidth: 56 }
                SegmentedChoice {
                    objectName: "sizeChoice"
                    Layout.fillWidth: true
                    options: [{ text: "9×9", value: 9 }, { text: "13×13", value: 13 }, { text: "19×19", value: 19 }]
                    currentValue: page.controller.boardSize
                    onActivated: value => page.controller.boardSize = value
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Label { text: "Ben:"; Layout.preferredWidth: 56 }
                SegmentedChoice {
                    objectName: "colorChoice"
                    Layout.fillWidth: true
                    options: [{ text: "Siyah", value: false, stone: 1 }, { text: "Beyaz", value: true, stone: 2 }]
                    currentValue: page.controller.hostWhite
                    onActivated: value => page.controller.hostWhite = value
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: AppTheme.colors.outlineVariant
            }
            SimulOpponentList {
                objectName: "opponentList"
                Layout.fillWidth: true
                picker: page.picker
                emptyLines: ["Şu an davet edilebilecek çevrimiçi kimse yok.",
                             "Sorun değil — aşağıdan UBŞ'yi yine de başlatabilirsin, rakip(ler) sonra katılır."]
            }
            FilledButton {
                objectName: "startButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                enabled: !page.controller.starting
                text: page.controller.startLabel(page.picker.checkedCount)
                icon.source: page.controller.starting ? "" : "qrc:/qt/qml/Morvelo/icons/play.svg"
                onClicked: page.controller.start(page.picker.checkedUsers())
                BusyIndicator {
                    objectName: "startProgress"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    width: 24
                    height: 24
                    visible: page.controller.starting
                    running: visible
                }
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}
