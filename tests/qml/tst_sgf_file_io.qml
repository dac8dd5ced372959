import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo
import MorveloTest

Item {
    id: root
    width: 600
    height: 400

    SgfFileIo {
        id: io
    }

    SignalSpy { id: exported; target: io; signalName: "exported" }
    SignalSpy { id: cancelled; target: io; signalName: "cancelled" }

    TestCase {
        name: "SgfFileIo"
        when: windowShown
        visible: true

        property string folder

        function init() {
            folder = TestSupport.newDocumentsFolder()
            TestSupport.writeFile(folder + "/.keep", "")
            exported.clear()
            cancelled.clear()
        }

        function fileUrl(name) {
            return "file://" + folder + "/" + name
        }

        function test_newFileIsWrittenWithoutAQuestion() {
            io._pendingText = "(;GM[1]SZ[9])"
            io.saveTo(fileUrl("new.sgf"))
            tryCompare(exported, "count", 1, 10000)
            verify(!findChild(io, "overwriteDialog").opened)
            compare(TestSupport.readFile(folder + "/new.sgf"), "(;GM[1]SZ[9])")
        }

        // An existing file is replaced only after "Üzerine Yaz"; "Vazgeç" keeps it.
        function test_existingFileAsksBeforeOverwriting() {
            const path = folder + "/old.sgf"
            TestSupport.writeFile(path, "(;GM[1]SZ[19])")
            const dialog = findChild(io, "overwriteDialog")

            io._pendingText = "(;GM[1]SZ[9])"
            io.saveTo(fileUrl("old.sgf"))
            tryVerify(() => dialog.opened)
            compare(dialog.text, "\"old.sgf\" zaten var. Üzerine yazılsın mı?")
            mouseClick(findChild(dialog, "cancelButton"))
            tryVerify(() => !dialog.visible)
            compare(cancelled.count, 1)
            compare(exported.count, 0)
            compare(TestSupport.readFile(path), "(;GM[1]SZ[19])")

            io.saveTo(fileUrl("old.sgf"))
            tryVerify(() => dialog.opened)
            mouseClick(findChild(dialog, "confirmButton"))
            tryCompare(exported, "count", 1, 10000)
            compare(TestSupport.readFile(path), "(;GM[1]SZ[9])")
        }
    }
}
