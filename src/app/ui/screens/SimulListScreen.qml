import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// "UBŞ": the host's simul sessions; a new one is set up from the floating button.
Page {
    id: page

    required property string name
    // Previews give sessions and counts instead of the backend's.
    property bool preview: false

    header: AppBar { title: "UBŞ" }

    readonly property SimulListController controller: SimulListController {
        documentsFolder: AppEnvironment.documentsFolder
        onMessageRequested: text => Navigation.showMessage(text)
    }

    Component.onCompleted: if (!preview) controller.open()
    Component.onDestruction: controller.close()
    StackView.onActivated: controller.recount()

    Component { id: setupScreen; SimulSetupScreen {} }
    Component { id: hostScreen; SimulHostScreen {} }

    function startNewSession() {
        if (controller.newSessionQuestion !== "")
            newSessionDialog.open()
        else
            Navigation.push(setupScreen, { name: page.name, hostScreen: hostScreen })
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: page.controller.loading
        running: visible
    }

    Label {
        objectName: "loadError"
        anchors.centerIn: parent
        width: Math.min(480, parent.width - 48)
        visible: page.controller.loadError !== ""
        text: page.controller.loadError
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    ColumnLayout {
        objectName: "emptyState"
        anchors.centerIn: parent
        width: Math.min(480, parent.width - 48)
        visible: !page.controller.loading && page.controller.loadError === "" && page.controller.sessions.length === 0
        spacing: 8
        Label {
            Layout.fillWidth: true
            text: "Henüz bir UBŞ oturumu başlatmadın."
            font.pixelSize: 16
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            Layout.fillWidth: true
            text: "Aynı anda birden fazla rakibe karşı oynamak için sağ alttaki \"+\" ile başla."
            color: AppTheme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    ListView {
        id: sessionList
        objectName: "sessionList"
        anchors.fill: parent
        anchors.topMargin: 8
        bottomMargin: 88
        clip: true
        spacing: 8
        model: page.controller.sessions
        delegate: ItemDelegate {
            id: card
            required property var modelData
            objectName: "session_" + modelData.id
            width: Math.min(560, sessionList.width - 32)
            x: (sessionList.width - width) / 2
            padding: 12
            onClicked: Navigation.push(hostScreen, { sessionId: modelData.id })
            background: Rectangle {
                radius: 12
                color: card.hovered ? AppTheme.colors.surfaceContainerHigh : AppTheme.colors.surfaceContainerLow
                border.color: AppTheme.colors.outlineVariant
            }
            contentItem: RowLayout {
                spacing: 16
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: card.modelData.active ? AppTheme.colors.primaryContainer : AppTheme.colors.surfaceContainerHighest
                    IconImage {
                        anchors.centerIn: parent
                        source: "qrc:/qt/qml/Morvelo/icons/" + (card.modelData.active ? "group" : "check") + ".svg"
                        sourceSize: Qt.size(24, 24)
                        color: card.modelData.active ? AppTheme.colors.onPrimaryContainer : AppTheme.colors.onSurfaceVariant
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "sessionTitle"
                        Layout.fillWidth: true
                        text: card.modelData.title
                        font.pixelSize: 16
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "sessionSubtitle"
                        Layout.fillWidth: true
                        text: card.modelData.subtitle
                        color: AppTheme.colors.onSurfaceVariant
                        elide: Text.ElideRight
                    }
                }
                IconImage {
                    source: "qrc:/qt/qml/Morvelo/icons/chevron_right.svg"
                    sourceSize: Qt.size(24, 24)
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
        }
    }

    FilledButton {
        objectName: "newSessionButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        implicitHeight: 56
        leftPadding: 20
        rightPadding: 24
        text: "Yeni UBŞ"
        icon.source: "qrc:/qt/qml/Morvelo/icons/plus.svg"
        onClicked: page.startNewSession()
    }

    AppDialog {
        id: newSessionDialog
        objectName: "newSessionDialog"
        title: "Yeni bir UBŞ mü?"
        DialogText {
            objectName: "newSessionQuestion"
            text: page.controller.newSessionQuestion
        }
        footer: DialogButtonBox {
            DialogButton {
                objectName: "cancelButton"
                text: "Vazgeç"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            DialogButton {
                objectName: "confirmButton"
                text: "Yine de yeni oturum aç"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: Navigation.push(setupScreen, { name: page.name, hostScreen: hostScreen })
    }
}
