import QtQuick
import QtQuick.Dialogs
import Morvelo

// The open and save dialogs for SGF files: the desktop's own where the platform offers
// them, both starting in the documents folder; a file that exists is replaced only after
// asking. Each call ends with exactly one signal:
// exportToFile → exported(path) | cancelled() | failed(message);
// pickAndRead → picked(text) | cancelled() | failed(message).
Item {
    id: io

    signal exported(string path)
    signal picked(string text)
    signal cancelled()
    signal failed(string message)

    property string _pendingText
    property url _pendingFile

    function exportToFile(sgf, fileName) {
        _pendingText = sgf
        saveDialog.currentFolder = files.documentsFolderUrl()
        saveDialog.selectedFile = files.suggestedFileUrl(fileName)
        saveDialog.open()
    }

    function pickAndRead() {
        openDialog.currentFolder = files.documentsFolderUrl()
        openDialog.open()
    }

    // Writes the pending text to the chosen file, asking first when the file exists.
    function saveTo(file) {
        if (!files.exists(file)) {
            files.write(file, _pendingText)
            return
        }
        _pendingFile = file
        overwriteDialog.open()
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
        acceptLabel: "Kaydet"
        rejectLabel: "Vazgeç"
        defaultSuffix: "sgf"
        nameFilters: ["SGF dosyaları (*.sgf)"]
        // The question is ours, so that every platform asks it once and in Turkish.
        options: FileDialog.DontConfirmOverwrite
        onAccepted: io.saveTo(selectedFile)
        onRejected: io.cancelled()
    }

    FileDialog {
        id: openDialog
        title: "SGF dosyası seç"
        fileMode: FileDialog.OpenFile
        acceptLabel: "Aç"
        rejectLabel: "Vazgeç"
        nameFilters: ["SGF dosyaları (*.sgf)"]
        onAccepted: files.read(selectedFile)
        onRejected: io.cancelled()
    }

    ConfirmDialog {
        id: overwriteDialog
        objectName: "overwriteDialog"
        title: "Dosya zaten var"
        text: "\"" + files.fileName(io._pendingFile) + "\" zaten var. Üzerine yazılsın mı?"
        confirmText: "Üzerine Yaz"
        onConfirmed: files.write(io._pendingFile, io._pendingText)
        onRejected: io.cancelled()
    }
}
