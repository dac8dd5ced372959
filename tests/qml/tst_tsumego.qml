import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo

Item {
    id: root
    width: 600
    height: 800

    StackView {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: listScreen
        TsumegoListScreen {}
    }

    TestCase {
        name: "TsumegoScreens"
        when: windowShown
        visible: true

        property var page

        function init() {
            // A click right after the previous test's last one would count as a double click.
            wait(Qt.styleHints.mouseDoubleClickInterval)
            Navigation.stack = stack
            stack.push(listScreen, {}, StackView.Immediate)
            waitForRendering(stack.currentItem, 1000)
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
        }

        function openProblem(objectName) {
            mouseClick(findChild(stack.currentItem, objectName))
            tryCompare(stack, "depth", 2, 15000)
            tryCompare(stack, "busy", false, 15000)
            page = stack.currentItem
            waitForRendering(page, 1000)
            return findChild(page, "board")
        }

        function tap(board, x, y) {
            const p = board.pointCenter(x, y)
            mouseClick(board, p.x, p.y)
        }

        function test_tapMakesAnAttemptAndSolves() {
            const board = openProblem("problem_0")
            compare(page.header.title, "İlk Yakalama")
            const done = findChild(page, "advanceButton")
            compare(done.text, "Tamamlandı")
            verify(!done.enabled)
            const boardHeight = board.height

            tap(board, 2, 3)
            verify(page.controller.solved)
            compare(page.controller.board.stoneAt(2, 3), 1)
            compare(page.controller.board.stoneAt(2, 2), 0)
            verify(findChild(page, "messageBox").hasMessage)
            waitForRendering(page)
            compare(board.height, boardHeight, "the verdict must not shrink the board")
            verify(done.enabled)
            mouseClick(done)
            tryCompare(stack, "depth", 1, 15000)
        }

        function test_wrongTapFailsAndRetryRestores() {
            const board = openProblem("problem_0")
            tap(board, 0, 0)
            verify(page.controller.failed)
            compare(page.controller.board.stoneAt(0, 0), 0)
            verify(!board.interactive)
            mouseClick(findChild(page, "retryButton"))
            verify(!page.controller.failed)
            verify(!findChild(page, "messageBox").hasMessage)
            verify(board.interactive)
        }

        function test_trainingChipOpensAGeneratedProblem() {
            openProblem("training_Merdiven")
            const next = findChild(page, "advanceButton")
            compare(next.text, "Yeni Problem")
            verify(next.enabled)
            mouseClick(next)
            verify(page.controller.acceptsTaps)
            compare(stack.depth, 2)
        }
    }
}
