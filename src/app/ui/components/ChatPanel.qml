import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvelo

// A chat's messages above its input row. `controller` is the screen's controller with the
// chat's state (messages, chatLoading, chatError, sending) and `sendChat(text)`, which answers
// whether the text went out. The screen calls `scrollToEnd()` when a message is added and
// `offerText(text)` when one could not be sent.
ColumnLayout {
    id: panel

    required property QtObject controller

    spacing: 0

    function scrollToEnd() {
        messageList.scrollToEnd()
    }

    function offerText(text) {
        if (chatField.text.length === 0)
            chatField.text = text
    }

    function send() {
        if (controller.sendChat(chatField.text))
            chatField.clear()
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        BusyIndicator {
            anchors.centerIn: parent
            visible: panel.controller.chatLoading
            running: visible
        }
        Label {
            objectName: "chatNotice"
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: panel.controller.chatError ? AppTheme.colors.error : AppTheme.colors.onSurfaceVariant
            visible: !panel.controller.chatLoading && text.length > 0
            text: panel.controller.chatError
                  || (panel.controller.messages.length === 0 ? "Henüz mesaj yok — ilk yazan sen ol." : "")
        }
        ListView {
            id: messageList
            objectName: "messageList"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            clip: true
            spacing: 10
            visible: !panel.controller.chatLoading && !panel.controller.chatError
            model: panel.controller.messages
            delegate: messageLine

            // Eases to the last message after the frame that lists it.
            function scrollToEnd() {
                if (!visible || count === 0)
                    return
                scrollAnimation.from = contentY
                positionViewAtEnd()
                scrollAnimation.to = contentY
                contentY = scrollAnimation.from
                scrollAnimation.restart()
            }
            NumberAnimation {
                id: scrollAnimation
                target: messageList
                property: "contentY"
                duration: 200
                easing.type: Easing.OutCubic
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 8
        spacing: 4
        TextField {
            id: chatField
            objectName: "chatField"
            Layout.fillWidth: true
            placeholderText: "Bir mesaj yaz…"
            maximumLength: 500
            onAccepted: panel.send()
        }
        ToolButton {
            objectName: "sendButton"
            visible: !panel.controller.sending
            icon.source: "qrc:/qt/qml/Morvelo/icons/send.svg"
            onClicked: panel.send()
        }
        BusyIndicator {
            visible: panel.controller.sending
            running: visible
            implicitWidth: 32
            implicitHeight: 32
        }
    }

    // One message: the sender's initial in a circle (primary for mine, secondary for others),
    // the name in bold with the time, and the text below.
    Component {
        id: messageLine
        RowLayout {
            id: line
            required property var modelData
            width: ListView.view.width
            spacing: 8
            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 32
                implicitHeight: 32
                radius: 16
                color: line.modelData.mine ? AppTheme.colors.primary : AppTheme.colors.secondary
                Label {
                    anchors.centerIn: parent
                    text: line.modelData.initial
                    color: line.modelData.mine ? AppTheme.colors.onPrimary : AppTheme.colors.onSecondary
                    font.weight: Font.Bold
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Label {
                        Layout.maximumWidth: 160
                        text: line.modelData.username
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    Label {
                        text: line.modelData.time
                        color: AppTheme.colors.onSurfaceVariant
                        font.pixelSize: 12
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: line.modelData.content
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
