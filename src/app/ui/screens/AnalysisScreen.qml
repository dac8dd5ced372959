import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// Steps through a game, runs the computer's review and shows losses, the score chart and
// move suggestions; the strong engine's deep analysis has a view of its own beside it.
Page {
    id: page

    property goGameValue game

    readonly property AnalysisController controller: AnalysisController {
        game: page.game
        onMessageRequested: text => Navigation.showMessage(text)
    }
    readonly property bool wide: width >= 900

    Component.onDestruction: controller.close()

    header: AppBar {
        title: "Oyun Analizi"
        AppButton {
            objectName: "analyseButton"
            kind: AppButton.Text
            visible: !page.controller.analysed
            enabled: !page.controller.analysing
            text: page.controller.analyseButtonText
            icon.source: page.controller.analysing ? "" : "qrc:/qt/qml/Morvelo/icons/sparkle.svg"
            onClicked: page.controller.runAnalysis()
            BusyIndicator {
                visible: page.controller.analysing
                running: visible
                width: 24
                height: 24
                anchors.left: parent.left
                anchors.leftMargin: 2
                anchors.verticalCenter: parent.verticalCenter
            }
            leftPadding: page.controller.analysing ? 30 : 12
        }
        ToolButton {
            objectName: "suggestionToggle"
            enabled: page.controller.analysed
            icon.source: "qrc:/qt/qml/Morvelo/icons/" + (page.controller.suggestionsShown ? "lightbulb_filled" : "lightbulb_outline") + ".svg"
            ToolTip.visible: hovered
            ToolTip.text: page.controller.suggestionToggleTip
            onClicked: page.controller.toggleSuggestions()
        }
    }

    component LegendDot: RowLayout {
        property color dotColor
        property string text
        spacing: 4
        Rectangle {
            implicitWidth: 10
            implicitHeight: 10
            radius: 5
            color: parent.dotColor
        }
        Label {
            text: parent.text
            font.pixelSize: 12
        }
    }

    component NavButton: ToolButton {
        property string iconName
        property string tip
        implicitWidth: page.width < 420 ? 40 : 48  // seven controls in the narrowest window
        icon.source: "qrc:/qt/qml/Morvelo/icons/" + iconName + ".svg"
        ToolTip.visible: hovered
        ToolTip.text: tip
    }

    GridLayout {
        anchors.fill: parent
        flow: page.wide ? GridLayout.LeftToRight : GridLayout.TopToBottom
        columnSpacing: 0
        rowSpacing: 0

        ColumnLayout {
            objectName: "boardArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 3
            Layout.preferredHeight: 1
            Layout.margins: 12
            spacing: 6

            GoBoardWidget {
                objectName: "board"
                Layout.fillWidth: true
                Layout.fillHeight: true
                board: page.controller.board
                markers: page.controller.markers
                territory: page.controller.territory
            }

            // The legends share one band under the board whose height never changes, so that
            // switching the suggestions on or off does not resize the board.
            Item {
                objectName: "legendBand"
                Layout.fillWidth: true
                implicitHeight: suggestionBlock.implicitHeight

                ColumnLayout {
                    id: suggestionBlock
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width, implicitWidth)
                    // Laid out even when hidden: it sets the band's height.
                    opacity: page.controller.suggestionCaption !== "" ? 1 : 0
                    Label {
                        objectName: "suggestionCaption"
                        Layout.alignment: Qt.AlignHCenter
                        text: page.controller.suggestionCaption !== "" ? page.controller.suggestionCaption : " "
                    }
                    Item {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: suggestionLegend.implicitWidth
                        implicitHeight: suggestionLegend.implicitHeight
                        RowLayout {
                            id: suggestionLegend
                            objectName: "suggestionLegend"
                            anchors.centerIn: parent
                            visible: page.controller.suggestionLegendVisible
                            spacing: 12
                            LegendDot { dotColor: "#43a047"; text: "En iyi" }
                            LegendDot { dotColor: "#1e88e5"; text: "İyi" }
                            LegendDot { dotColor: "#ffb300"; text: "Orta" }
                            LegendDot { dotColor: "#e53935"; text: "Kötü" }
                        }
                        ProgressBar {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !page.controller.suggestionLegendVisible
                            indeterminate: visible
                        }
                    }
                }

                RowLayout {
                    objectName: "playedLegend"
                    anchors.centerIn: parent
                    visible: page.controller.showPlayedLegend
                    LegendDot { dotColor: "#e53935"; text: "Oynanan   " }
                    LegendDot { dotColor: "#43a047"; text: "Önerilen" }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 0
                NavButton {
                    objectName: "toStart"; iconName: "first_page"; tip: "Başa git"
                    enabled: page.controller.selected > 0
                    onClicked: page.controller.jumpToStart()
                }
                NavButton {
                    objectName: "back10"; iconName: "fast_rewind"; tip: "10 hamle geri"
                    enabled: page.controller.selected > 0
                    onClicked: page.controller.stepBy(-10)
                }
                NavButton {
                    objectName: "previous"; iconName: "chevron_left"; tip: "Önceki hamle"
                    enabled: page.controller.selected > 0
                    onClicked: page.controller.stepBy(-1)
                }
                Label {
                    objectName: "positionLabel"
                    Layout.minimumWidth: 72
                    horizontalAlignment: Text.AlignHCenter
                    text: page.controller.positionText
                }
                NavButton {
                    objectName: "next"; iconName: "chevron_right"; tip: "Sonraki hamle"
                    enabled: page.controller.selected < page.controller.total
                    onClicked: page.controller.stepBy(1)
                }
                NavButton {
                    objectName: "forward10"; iconName: "fast_forward"; tip: "10 hamle ileri"
                    enabled: page.controller.selected < page.controller.total
                    onClicked: page.controller.stepBy(10)
                }
                NavButton {
                    objectName: "toEnd"; iconName: "last_page"; tip: "Sona git"
                    enabled: page.controller.selected < page.controller.total
                    onClicked: page.controller.jumpToEnd()
                }
            }
        }

        Rectangle {
            Layout.fillHeight: page.wide
            Layout.fillWidth: !page.wide
            implicitWidth: 1
            implicitHeight: 1
            color: AppTheme.colors.outlineVariant
        }

        ColumnLayout {
            objectName: "sidePanel"
            // Narrow windows stack it under the board, with the chart and a few moves in view.
            Layout.fillHeight: page.wide
            Layout.fillWidth: !page.wide
            Layout.preferredWidth: page.wide ? 360 : -1
            Layout.maximumWidth: page.wide ? 360 : Number.POSITIVE_INFINITY
            Layout.preferredHeight: page.wide ? 1 : Math.max(220, page.height * 0.38)
            spacing: 0

            // The deep analysis: its button, then its progress with a way to stop it, then the
            // choice between the two reviews.
            ColumnLayout {
                objectName: "deepBlock"
                visible: page.controller.total > 0
                Layout.fillWidth: true
                Layout.margins: 8
                spacing: 4

                AppButton {
                    objectName: "deepAnalyseButton"
                    Layout.alignment: Qt.AlignHCenter
                    visible: !page.controller.deepAnalysing && !page.controller.deepAnalysed
                    text: "Derin analiz"
                    icon.source: "qrc:/qt/qml/Morvelo/icons/head_gear.svg"
                    onClicked: page.controller.runDeepAnalysis()
                }
                RowLayout {
                    visible: page.controller.deepAnalysing
                    Layout.fillWidth: true
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "deepProgressText"
                            text: page.controller.deepProgressText
                        }
                        ProgressBar {
                            objectName: "deepProgressBar"
                            Layout.fillWidth: true
                            value: page.controller.deepProgress
                        }
                    }
                    AppButton {
                        objectName: "deepCancelButton"
                        kind: AppButton.Text
                        text: "İptal"
                        onClicked: page.controller.cancelDeepAnalysis()
                    }
                }
                SegmentedChoice {
                    objectName: "viewChoice"
                    visible: page.controller.deepAnalysed
                    Layout.fillWidth: true
                    currentValue: page.controller.deepView
                    options: [{ text: "Analiz", value: false }, { text: "Derin analiz", value: true }]
                    onActivated: value => page.controller.deepView = value
                }
            }
            Rectangle {
                visible: page.controller.total > 0
                Layout.fillWidth: true
                implicitHeight: 1
                color: AppTheme.colors.outlineVariant
            }

            Item {
                objectName: "chartArea"
                visible: page.controller.chartShown
                Layout.fillWidth: true
                Layout.preferredHeight: 90
                Layout.margins: 8
                ScoreChart {
                    objectName: "scoreChart"
                    anchors.fill: parent
                    visible: page.controller.total > 0
                    values: page.controller.chartValues
                    selected: page.controller.selected
                    lineColor: AppTheme.colors.primary
                    midlineColor: AppTheme.colors.onSurfaceVariant
                    onTappedAt: fraction => page.controller.selectChartFraction(fraction)
                }
                Label {
                    anchors.centerIn: parent
                    visible: page.controller.total === 0
                    text: "Bu oyunda hamle yok."
                }
            }
            Label {
                objectName: "ownershipSummary"
                visible: page.controller.deepView
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                Layout.bottomMargin: 6
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.controller.ownershipSummary
                font.pixelSize: 12
                color: AppTheme.colors.onSurfaceVariant
            }
            Rectangle {
                visible: page.controller.chartShown
                Layout.fillWidth: true
                implicitHeight: 1
                color: AppTheme.colors.outlineVariant
            }

            Label {
                objectName: "noMoves"
                visible: page.controller.total === 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "Bu oyunda hamle yok."
            }

            ListView {
                id: moveList
                objectName: "moveList"
                visible: page.controller.total > 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: page.controller.moveRows
                ScrollBar.vertical: ScrollBar {}

                // The selected move stays in view: on opening (before the list has its height),
                // after the analysis replaces the rows, and on every selection.
                function revealSelected() {
                    if (count > 0 && height > 0 && page.controller.selected >= 1)
                        positionViewAtIndex(page.controller.selected - 1, ListView.Contain)
                }
                onCountChanged: Qt.callLater(revealSelected)
                onHeightChanged: Qt.callLater(revealSelected)
                onModelChanged: Qt.callLater(revealSelected)
                Connections {
                    target: page.controller
                    function onSelectionChanged() { Qt.callLater(moveList.revealSelected) }
                }

                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    objectName: "moveRow_" + modelData.number
                    width: ListView.view.width
                    highlighted: modelData.number === page.controller.selected
                    onClicked: page.controller.selectMove(modelData.number)
                    contentItem: RowLayout {
                        spacing: 12
                        Rectangle {
                            Layout.preferredWidth: 30
                            Layout.preferredHeight: 30
                            radius: 15
                            color: row.modelData.badge === "blunder" ? "#e53935"
                                 : row.modelData.badge === "mistake" ? "#fb8c00" : "#e0e0e0"
                            Label {
                                anchors.centerIn: parent
                                text: row.modelData.number
                                font.pixelSize: 12
                                color: row.modelData.badge === "plain" ? "#212121" : "white"
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { Layout.fillWidth: true; text: row.modelData.title }
                            Label {
                                Layout.fillWidth: true
                                visible: row.modelData.subtitle !== ""
                                wrapMode: Text.Wrap
                                text: row.modelData.subtitle
                                font.pixelSize: 12
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                    }
                }
            }
        }
    }
}
