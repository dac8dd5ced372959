import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvelo

// The drawn card turning over from its back to its face, then the card's text and the
// answer buttons. Closed only by its buttons; `answered` carries "keep", "play" or "".
Popup {
    id: reveal

    property string cardId
    property int drawerColor: 1
    property bool mayKeep: false
    property string text
    // 0 → 1 over the turn; the panel takes input only once it is 1.
    property real progress: 0
    readonly property bool turned: progress >= 1

    signal answered(string choice)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    background: Item {}
    Overlay.modal: Item {}

    onAboutToShow: {
        progress = 0
        turn.restart()
    }

    NumberAnimation {
        id: turn
        target: reveal
        property: "progress"
        from: 0
        to: 1
        duration: 600
        easing.type: Easing.InOutQuad
    }

    function answer(choice) {
        close()
        answered(choice)
    }

    contentItem: ColumnLayout {
        spacing: 16

        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 216
            implicitHeight: 276
            scale: 0.85 + 0.15 * reveal.progress

            VarkandeCard {
                objectName: "revealBack"
                anchors.fill: parent
                look: VarkandeCard.Back
                visible: reveal.progress < 0.5
                transform: Rotation {
                    origin.x: 108
                    axis { x: 0; y: 1; z: 0 }
                    angle: reveal.progress * 180
                }
            }
            VarkandeCard {
                objectName: "revealFace"
                anchors.fill: parent
                look: VarkandeCard.Face
                cardId: reveal.cardId
                drawerColor: reveal.drawerColor
                visible: reveal.progress >= 0.5
                transform: Rotation {
                    origin.x: 108
                    axis { x: 0; y: 1; z: 0 }
                    angle: reveal.progress * 180 - 180
                }
            }
        }

        Rectangle {
            objectName: "revealPanel"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 240
            implicitHeight: panelColumn.implicitHeight + 32
            radius: 16
            color: AppTheme.colors.surfaceContainerHigh
            border.color: AppTheme.colors.outlineVariant
            opacity: reveal.turned ? 1 : 0
            enabled: reveal.turned
            Behavior on opacity { NumberAnimation { duration: 220 } }

            ColumnLayout {
                id: panelColumn
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12

                Label {
                    objectName: "revealText"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    text: reveal.text
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: reveal.mayKeep
                    spacing: 8
                    AppButton {
                        objectName: "keepButton"
                        Layout.fillWidth: true
                        text: "Elde Tut"
                        font.capitalization: Font.MixedCase
                        onClicked: reveal.answer("keep")
                    }
                    FilledButton {
                        objectName: "playNowButton"
                        Layout.fillWidth: true
                        text: "Şimdi Oyna"
                        font.capitalization: Font.MixedCase
                        onClicked: reveal.answer("play")
                    }
                }
                FilledButton {
                    objectName: "okButton"
                    Layout.fillWidth: true
                    visible: !reveal.mayKeep
                    text: "Tamam"
                    font.capitalization: Font.MixedCase
                    onClicked: reveal.answer("")
                }
            }
        }
    }
}
