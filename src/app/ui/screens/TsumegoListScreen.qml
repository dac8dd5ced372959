import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// The problem list: generated problems by category, then the built-in collection.
Page {
    id: page

    readonly property TsumegoListController controller: TsumegoListController {}

    header: AppBar { title: "Tsumego" }

    Component {
        id: problemScreen
        TsumegoScreen {}
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(560, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            spacing: 10

            Item { Layout.preferredHeight: 8 }

            Label {
                Layout.fillWidth: true
                text: "Sürekli Antrenman"
                font.pixelSize: 20
                font.weight: Font.Medium
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: AppTheme.colors.onSurfaceVariant
                text: "Her seferinde yeni, otomatik üretilen ve kural motoruyla doğrulanmış bir problem — sınırsız pratik yapabilirsiniz."
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: page.controller.trainingCategories
                    delegate: Button {
                        required property var modelData
                        objectName: "training_" + modelData.label
                        text: modelData.label
                        flat: true
                        font.capitalization: Font.MixedCase
                        Material.foreground: AppTheme.colors.onSecondaryContainer
                        background: Rectangle {
                            implicitHeight: 36
                            radius: 8
                            color: parent.hovered ? AppTheme.colors.secondaryContainer : AppTheme.colors.surfaceContainerLow
                            border.color: AppTheme.colors.outline
                        }
                        onClicked: Navigation.push(problemScreen, { category: modelData.category })
                    }
                }
            }

            Item { Layout.preferredHeight: 12 }

            Label {
                Layout.fillWidth: true
                text: "Seçilmiş Problemler"
                font.pixelSize: 20
                font.weight: Font.Medium
            }
            // Rows in a Column, not in the layout: Qt 6.4's layouts can read a delegate the
            // Repeater has just destroyed when the list changes.
            Column {
                Layout.fillWidth: true
                spacing: 10
                Repeater {
                    model: page.controller.problems
                    delegate: ItemDelegate {
                        id: row
                        required property var modelData
                        objectName: "problem_" + modelData.index
                        width: parent ? parent.width : 0
                        padding: 16
                        onClicked: Navigation.push(problemScreen, { problemIndex: modelData.index })

                        background: Rectangle {
                            radius: 12
                            color: row.hovered ? AppTheme.colors.surfaceContainerHigh : AppTheme.colors.surfaceContainerLow
                            border.color: AppTheme.colors.outlineVariant
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                Label {
                                    Layout.fillWidth: true
                                    text: row.modelData.title
                                    font.bold: true
                                    font.pixelSize: 16
                                    elide: Text.ElideRight
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: row.modelData.details
                                    color: AppTheme.colors.onSurfaceVariant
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
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}
