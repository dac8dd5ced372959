import QtQuick
import QtQuick.Dialogs
import Morvelo

// The open and save dialogs for SGF files. Each call ends with exactly one signal:
// exportToFile → exported(path) | cancelled() | failed(message);
// pickAndRead → picked(text) | cancelled() | failed(message).
Item {
    id: io

    signal exported(string path)
    signal picked(string text)
    signal cancelled()
    signal failed(string message)

    property string _pendingText

    function exportToFile(sgf, fileName) {
        _pendingText = sgf
        saveDialog.selectedFile = files.suggestedFileUrl(fileName)
        saveDialog.open()
    }

    function pickAndRead() {
        openDialog.open()
    }

    SgfFileAccess {
        id: files
        onWritten: path => io.exported(path)
        onReadFinished: text => io.picked(text)
        onFailed: message => io.failed(message)
    }

    FileDialog {
        id: saveDialog
        title: "SGF olarak kaydet"
        fileMode: FileDialog.SaveFile
        defaultSuffix: "sgf"
        nameFilters: ["SGF dosyaları (*.sgf)"]
        onAccepted: files.write(selectedFile, io._pendingText)
        onRejected: io.cancelled()
    }

    FileDialog {
        id: openDialog
        title: "SGF dosyası seç"
        fileMode: FileDialog.OpenFile
        nameFilters: ["SGF dosyaları (*.sgf)"]
        onAccepted: files.read(selectedFile)
        onRejected: io.cancelled()
    }
}
