// The tree search on small positions: it finds the move that decides the game, uses both
// threads without losing a playout, opens a large board in the corners and keeps its tree
// for the next move.

#include "engine/search.h"

#include <gtest/gtest.h>

#include "support/board_diagram.h"

namespace kestrin::engine {
namespace {

Board boardOf(const std::vector<std::string>& rows, StoneColor toMove) {
    return Board::fromGoBoard(testing::boardFromDiagram(rows), toMove, std::nullopt);
}

// A race of one liberty each: Black captures White's three stones at B2 and owns the board;
// anything else lets White capture first at A2.
const std::vector<std::string> kCaptureDecides = {
    "XOX..",
    "XOX..",
    "XOX..",
    ".....",
    ".....",
};

TEST(Search, FindsTheCaptureThatDecidesTheGame) {
    for (int threads : {1, 2}) {
        Search search(0.5, threads, 99);
        const Board board = boardOf(kCaptureDecides, StoneColor::black);
        search.setRoot(board, std::nullopt);
        const SearchResult result = search.run({std::chrono::hours(1), 3000});
        EXPECT_EQ(result.bestMove(), board.vertex(1, 3)) << threads << " threads";
        EXPECT_GT(result.bestWinRate(), 0.9);
        // Every playout reported back, whichever thread ran it; the search stopped early,
        // once the capture could no longer be overtaken.
        int visits = 0;
        for (const MoveStats& m : result.moves) visits += m.visits;
        EXPECT_EQ(visits, result.playouts);
        EXPECT_LT(result.playouts, 3000);
        // After the capture the whole board is Black's.
        EXPECT_GT(result.ownership[0], 0.8f);
    }
}

TEST(Search, OpensALargeBoardInAnEmptyCorner) {
    // The playouts alone prize low moves far from everything; each side's first move on a
    // 19×19 board belongs on a 3-3, 3-4 or 4-4 point.
    Board board(19);
    Search search(7.5, 1, 5);  // one thread: the same playouts on every run
    for (int move = 0; move < 2; ++move) {
        search.setRoot(board, std::nullopt);
        const Vertex best = search.run({std::chrono::hours(1), 4000}).bestMove();
        const int fromEdgeX = std::min(board.xOf(best), 18 - board.xOf(best));
        const int fromEdgeY = std::min(board.yOf(best), 18 - board.yOf(best));
        EXPECT_TRUE(fromEdgeX >= 2 && fromEdgeX <= 3 && fromEdgeY >= 2 && fromEdgeY <= 3)
            << "move " << move << ": " << board.xOf(best) << "," << board.yOf(best);
        board.play(best, board.toMove());
    }
}

TEST(Search, ReusesTheSubtreeOfTheMovesPlayedSince) {
    Search search(7.5, 2, 5);
    Board board(7);
    search.setRoot(board, std::nullopt);
    const SearchResult first = search.run({std::chrono::hours(1), 4000});
    const Vertex black = first.bestMove();
    board.play(black, Cell::black);
    search.setRoot(board, std::vector<Vertex>{black});
    EXPECT_EQ(search.reusedVisits(), first.moves.front().visits);

    // A position the old tree cannot reach starts afresh.
    Board other(7);
    other.play(other.vertex(0, 0), Cell::black);
    search.setRoot(other, std::vector<Vertex>{other.vertex(0, 0)});
    EXPECT_EQ(search.reusedVisits(), 0);
}

}  // namespace
}  // namespace kestrin::engine
