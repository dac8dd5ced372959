import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Morvelo

// Fixed information about the application; nothing here can be changed.
Page {
    id: page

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
            Paragraph {
                text: "Harici motor bağlantısı şu an için kaynak kodda hazır bir altyapı olarak bulunuyor (lib/ai/gtp_engine); arayüzden motor seçme ekranı sonraki bir sürümde eklenecek."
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
