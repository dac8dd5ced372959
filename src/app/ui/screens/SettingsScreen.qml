import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// Information about the application and the external GTP engines that can be chosen as
// opponents.
Page {
    id: page

    readonly property SettingsController controller: SettingsController {
        onMessageRequested: text => Navigation.showMessage(text)
    }

    header: AppBar { title: "Ayarlar" }

    component InfoTile: RowLayout {
        id: tile
        property string iconName
        property string title
        property string subtitle

        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        spacing: 24

        IconImage {
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            source: "qrc:/qt/qml/Morvelo/icons/" + tile.iconName + ".svg"
            sourceSize: Qt.size(24, 24)
            color: AppTheme.colors.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: tile.title
                font.pixelSize: 16
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: tile.subtitle
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
    }

    component Paragraph: Label {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        wrapMode: Text.Wrap
        lineHeight: 1.15
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        implicitHeight: 1
        color: AppTheme.colors.outlineVariant
    }

    ScrollView {
        id: scroll
        objectName: "settingsScroll"
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(720, scroll.availableWidth)
            x: (scroll.availableWidth - width) / 2
            spacing: 0

            Item { Layout.preferredHeight: 8 }
            InfoTile {
                iconName: "info"
                title: "Morvelo"
                subtitle: "Sürüm 0.1.0 (ilk sürüm / MVP)"
            }
            Divider {}
            Paragraph {
                text: "Bu ilk sürüm, dışa bağımlılık gerektirmeyen yerleşik bir yapay zeka ile gelir. Profesyonel seviyede oynamak/analiz etmek isteyenler, kendi bilgisayarlarına kurdukları KataGo veya GNU Go gibi bir motoru GTP köprüsü üzerinden bağlayabilir."
            }
            Divider {}
            Label {
                Layout.leftMargin: 16
                Layout.topMargin: 8
                text: "Harici Motorlar"
                font.pixelSize: 14
                font.weight: Font.Medium
                color: AppTheme.colors.primary
            }
            Paragraph {
                text: "Yeni Oyun ekranında seviyelerin ve Güçlü motorun yanında bu motorlar da rakip olarak seçilebilir. GTP konuşan her program eklenebilir (örneğin kendi ağ dosyasıyla KataGo ya da Leela Zero); program bir kabuk olmadan, verilen argümanlarla doğrudan çalıştırılır."
                color: AppTheme.colors.onSurfaceVariant
            }
            // Rows in a Column, not in the layout: Qt 6.4's layouts can read a delegate the
            // Repeater has just destroyed when engines are added or removed.
            Column {
                Layout.fillWidth: true
                visible: page.controller.engines.length > 0
                Repeater {
                    objectName: "engineList"
                    model: page.controller.engines
                    delegate: RowLayout {
                        id: engineRow
                        required property var modelData
                        x: 16
                        width: parent ? parent.width - 24 : 0
                        spacing: 16
                        IconImage {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            source: "qrc:/qt/qml/Morvelo/icons/head_gear.svg"
                            sourceSize: Qt.size(24, 24)
                            color: AppTheme.colors.onSurfaceVariant
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: engineRow.modelData.name
                                      + (engineRow.modelData.detected ? " · bu bilgisayarda bulundu" : "")
                                font.pixelSize: 16
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: engineRow.modelData.commandLine
                                color: AppTheme.colors.onSurfaceVariant
                                elide: Text.ElideMiddle
                            }
                        }
                        ToolButton {
                            objectName: "removeEngine_" + engineRow.modelData.name
                            visible: !engineRow.modelData.detected
                            icon.source: "qrc:/qt/qml/Morvelo/icons/delete.svg"
                            ToolTip.visible: hovered
                            ToolTip.text: "Motoru sil"
                            onClicked: page.controller.removeEngine(engineRow.modelData.name)
                        }
                    }
                }
            }
            Label {
                objectName: "noEngines"
                Layout.leftMargin: 16
                visible: page.controller.engines.length === 0
                text: "Henüz harici motor yok."
                color: AppTheme.colors.onSurfaceVariant
            }
            GridLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 8
                columns: 2
                columnSpacing: 12
                Label { text: "Ad" }
                TextField {
                    id: nameField
                    objectName: "engineNameField"
                    Layout.fillWidth: true
                    placeholderText: "KataGo"
                }
                Label { text: "Program" }
                TextField {
                    id: programField
                    objectName: "engineProgramField"
                    Layout.fillWidth: true
                    placeholderText: "/usr/local/bin/katago"
                }
                Label { text: "Argümanlar" }
                TextField {
                    id: argumentsField
                    objectName: "engineArgumentsField"
                    Layout.fillWidth: true
                    placeholderText: "gtp -model ağ.bin.gz -config gtp.cfg"
                }
            }
            Label {
                objectName: "engineAddError"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: text.length > 0
                text: page.controller.addError
                color: AppTheme.colors.error
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: "addEngineButton"
                Layout.leftMargin: 16
                text: "Motoru Ekle"
                icon.source: "qrc:/qt/qml/Morvelo/icons/plus.svg"
                onClicked: {
                    if (page.controller.addEngine(nameField.text, programField.text, argumentsField.text)) {
                        nameField.clear()
                        programField.clear()
                        argumentsField.clear()
                    }
                }
            }
            Divider {}
            InfoTile {
                iconName: "language"
                title: "Dil"
                subtitle: "Türkçe (İngilizce desteği planlanıyor)"
            }
            InfoTile {
                iconName: "rule"
                title: "Skorlama kuralı"
                subtitle: "Çin kuralı (alan skoru) — KataGo ile aynı varsayılan yöntem"
            }
        }
    }
}
