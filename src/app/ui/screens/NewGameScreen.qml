import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvelo

// Board size, format, opponent, computer strength and colour, handicap, komi and time
// control; then the game (or the demonstration board) starts.
Page {
    id: page

    required property string name
    property int initialFormat: 0

    readonly property NewGameController controller: NewGameController {
        format: page.initialFormat
    }

    header: AppBar { title: "Yeni Oyun" }

    Component {
        id: gameScreen
        LocalGameScreen {}
    }
    Component {
        id: demoScreen
        DemoBoardScreen {}
    }

    function start() {
        if (controller.isDemo)
            Navigation.push(demoScreen, { boardSize: controller.boardSize })
        else
            Navigation.push(gameScreen, { setup: controller.gameArguments(page.name) })
    }

    component SectionTitle: Label {
        Layout.fillWidth: true
        Layout.topMargin: 8
        font.pixelSize: 14
        font.weight: Font.Medium
        color: AppTheme.colors.primary
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(560, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            spacing: 8

            Item { Layout.preferredHeight: 4 }

            SectionTitle { text: "Tahta Boyutu" }
            SegmentedChoice {
                objectName: "sizeChoice"
                Layout.fillWidth: true
                currentValue: page.controller.boardSize
                options: [{ text: "9×9", value: 9 }, { text: "13×13", value: 13 }, { text: "19×19", value: 19 }]
                onActivated: value => page.controller.boardSize = value
            }

            SectionTitle { text: "Oyun Türü" }
            SegmentedChoice {
                objectName: "formatChoice"
                Layout.fillWidth: true
                currentValue: page.controller.format
                options: [{ text: "Standart", value: 0 }, { text: "Eğitici", value: 1 },
                          { text: "Gösterim", value: 2 }, { text: "Tek Renk", value: 3 }]
                onActivated: value => page.controller.format = value
            }
            Label {
                objectName: "formatDescription"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: page.controller.formatDescription
                color: AppTheme.colors.onSurfaceVariant
            }

            ColumnLayout {
                objectName: "gameOptions"
                Layout.fillWidth: true
                visible: !page.controller.isDemo
                spacing: 8

                SectionTitle { text: "Rakip" }
                SegmentedChoice {
                    objectName: "opponentChoice"
                    Layout.fillWidth: true
                    currentValue: page.controller.againstComputer
                    options: [{ text: "İki Oyuncu", value: false }, { text: "Yapay Zeka", value: true }]
                    onActivated: value => page.controller.againstComputer = value
                }

                Label {
                    visible: page.controller.againstComputer
                    text: "Yapay Zeka Türü"
                }
                ComboBox {
                    objectName: "engineChoice"
                    Layout.fillWidth: true
                    visible: page.controller.againstComputer
                    model: page.controller.opponentEngines
                    currentIndex: page.controller.opponentEngine
                    onActivated: index => page.controller.opponentEngine = index
                }
                Label {
                    objectName: "engineDescription"
                    Layout.fillWidth: true
                    visible: page.controller.againstComputer && page.controller.usesEngine
                    wrapMode: Text.Wrap
                    text: page.controller.engineDescription
                    color: AppTheme.colors.onSurfaceVariant
                }
                StepperField {
                    objectName: "engineTimeStepper"
                    Layout.fillWidth: true
                    visible: page.controller.againstComputer && page.controller.usesEngine
                    label: "Hamle başına süre"
                    value: page.controller.engineMoveSeconds
                    minimum: 1
                    maximum: 60
                    suffix: "sn"
                    onEdited: value => page.controller.setEngineMoveSeconds(value)
                }
                StepperField {
                    objectName: "levelStepper"
                    Layout.fillWidth: true
                    visible: page.controller.againstComputer && !page.controller.usesEngine
                    label: "Yapay Zeka Seviyesi"
                    value: page.controller.aiLevel
                    minimum: 1
                    maximum: 9
                    suffix: page.controller.aiRankLabel
                    onEdited: value => page.controller.setAiLevel(value)
                }
                Label {
                    visible: page.controller.againstComputer
                    text: "Yapay Zeka Rengi"
                }
                SegmentedChoice {
                    objectName: "aiColorChoice"
                    Layout.fillWidth: true
                    visible: page.controller.againstComputer
                    currentValue: page.controller.aiColor
                    options: [{ text: "Beyaz", value: 2, stone: 2 },
                              { text: "Siyah", value: 1, stone: 1 }]
                    onActivated: value => page.controller.aiColor = value
                }

                StepperField {
                    objectName: "handicapStepper"
                    Layout.fillWidth: true
                    label: "Handikap"
                    value: page.controller.handicap
                    minimum: 0
                    maximum: page.controller.maxHandicap
                    enabled: page.controller.maxHandicap > 0
                    suffix: "taş"
                    onEdited: value => page.controller.setHandicap(value)
                }
                StepperField {
                    objectName: "komiStepper"
                    Layout.fillWidth: true
                    label: "Komi"
                    value: page.controller.komi
                    minimum: -10
                    maximum: 10
                    step: 0.5
                    decimals: 1
                    onEdited: value => page.controller.setKomi(value)
                }

                Switch {
                    objectName: "timedSwitch"
                    text: "Süreli oyun"
                    checked: page.controller.timed
                    onToggled: page.controller.timed = checked
                }
                StepperField {
                    objectName: "mainTimeStepper"
                    Layout.fillWidth: true
                    visible: page.controller.timed
                    label: "Ana süre"
                    value: page.controller.mainTimeMinutes
                    minimum: 1
                    maximum: 180
                    suffix: "dk"
                    onEdited: value => page.controller.setMainTimeMinutes(value)
                }
                StepperField {
                    objectName: "byoYomiSecondsStepper"
                    Layout.fillWidth: true
                    visible: page.controller.timed
                    label: "Bizim-yomi süresi"
                    value: page.controller.byoYomiSeconds
                    minimum: 5
                    maximum: 120
                    step: 5
                    suffix: "sn"
                    onEdited: value => page.controller.setByoYomiSeconds(value)
                }
                StepperField {
                    objectName: "byoYomiPeriodsStepper"
                    Layout.fillWidth: true
                    visible: page.controller.timed
                    label: "Bizim-yomi periyodu"
                    value: page.controller.byoYomiPeriods
                    minimum: 1
                    maximum: 10
                    onEdited: value => page.controller.setByoYomiPeriods(value)
                }
            }

            FilledButton {
                objectName: "startButton"
                Layout.fillWidth: true
                Layout.topMargin: 12
                font.capitalization: Font.MixedCase
                text: page.controller.isDemo ? "Gösterim Tahtasını Aç" : "Oyunu Başlat"
                icon.source: "qrc:/qt/qml/Morvelo/icons/" + (page.controller.isDemo ? "dashboard" : "play") + ".svg"
                onClicked: page.start()
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}
