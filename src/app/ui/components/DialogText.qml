import QtQuick
import QtQuick.Controls

// The wrapped text of an AppDialog, as wide as the dialog's content.
Label {
    width: parent ? parent.width : implicitWidth
    wrapMode: Text.Wrap
}
