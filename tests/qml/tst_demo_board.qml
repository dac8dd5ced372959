import QtQuick
import QtQuick.Controls
import QtTest
import Morvelo

Item {
    id: root
    width: 600
    height: 760

    StackView {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: demoScreen
        DemoBoardScreen { boardSize: 9 }
    }

    TestCase {
        name: "DemoBoardScreen"
        when: windowShown

        property var page
        property var board

        function init() {
            Navigation.stack = stack
            page = stack.push(demoScreen, {}, StackView.Immediate)
            board = findChild(page, "board")
            waitForRendering(page)
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
        }

        function tap(x, y) {
            const p = board.pointCenter(x, y)
            mouseClick(board, p.x, p.y)
        }

        function test_titleShowsTheSize() {
            compare(page.header.title, "Gösterim · 9×9")
        }

        function test_tapPlacesAndRemovesAStone() {
            tap(2, 3)
            compare(page.controller.board.stoneAt(2, 3), 1)
            tap(2, 3)
            compare(page.controller.board.stoneAt(2, 3), 0)
        }

        function test_tapBetweenPointsDoesNothing() {
            const a = board.pointCenter(4, 4)
            const b = board.pointCenter(5, 5)
            mouseClick(board, (a.x + b.x) / 2, (a.y + b.y) / 2)
            compare(page.controller.setupSgf(), "(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[9])")
        }

        function test_toolChoiceChangesStoneAndPreview() {
            mouseClick(findChild(page, "segment_Beyaz"))
            compare(page.controller.tool, 2)
            compare(board.previewColor, 2)
            tap(0, 0)
            compare(page.controller.board.stoneAt(0, 0), 2)

            mouseClick(findChild(page, "segment_Sil"))
            compare(board.previewColor, 0)
            tap(0, 0)
            compare(page.controller.board.stoneAt(0, 0), 0)
        }

        function test_hoverPreviewsOnlyEmptyPoints() {
            tap(4, 4)
            const empty = board.pointCenter(6, 2)
            mouseMove(board, empty.x, empty.y)
            tryCompare(board, "hoveredIndex", 2 * 9 + 6)
            const occupied = board.pointCenter(4, 4)
            mouseMove(board, occupied.x, occupied.y)
            tryCompare(board, "hoveredIndex", -1)
            // Placing a stone under the mouse ends the preview.
            mouseMove(board, empty.x, empty.y)
            tryCompare(board, "hoveredIndex", 2 * 9 + 6)
            mouseClick(board, empty.x, empty.y)
            compare(board.hoveredIndex, -1)
        }

        function test_clearEmptiesTheBoardAndKeepsTheTool() {
            mouseClick(findChild(page, "segment_Beyaz"))
            tap(1, 1)
            mouseClick(findChild(page, "clearButton"))
            compare(page.controller.board.stoneAt(1, 1), 0)
            compare(page.controller.tool, 2)
        }
    }
}
