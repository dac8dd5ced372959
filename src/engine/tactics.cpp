#include "engine/tactics.h"

namespace kestrin::engine {
namespace {

// A ladder crosses the board at most about twice its size in moves; reading stops there.
constexpr int kMaxLadderSteps = 64;

// Whether a chain of the opponent touching the chain through `stone` is in atari.
bool canCaptureNextTo(const Board& board, Vertex stone) {
    const Cell opponent = opponentCell(board.at(stone));
    Vertex s = stone;
    do {
        for (int d : board.directions()) {
            if (board.at(s + d) == opponent && board.inAtari(s + d)) return true;
        }
        s = board.nextStone(s);
    } while (s != stone);
    return false;
}

}  // namespace

bool isCapturedInLadder(const Board& start, Vertex stone) {
    Board board = start;
    const Cell runner = board.at(stone);
    const Cell attacker = opponentCell(runner);
    for (int step = 0; step < kMaxLadderSteps; ++step) {
        if (canCaptureNextTo(board, stone)) return false;
        const Vertex escape = board.atariLiberty(stone);
        if (!board.isLegal(escape, runner)) return true;
        const int liberties = board.libertiesAfter(escape, runner, 3);
        if (liberties >= 3) return false;
        if (liberties <= 1) return true;
        board.play(escape, runner);

        // The attacker ataris on one liberty; the runner would extend on the other. The
        // runner's liberties there lose the atari point, which is one of the chain's own.
        Vertex liberty[2];
        board.liberties(stone, 2, liberty);
        Vertex atari = kPass;
        int fewest = 3;
        for (int i = 0; i < 2; ++i) {
            const Vertex at = liberty[i], other = liberty[1 - i];
            if (!board.isLegal(at, attacker) || !board.isLegal(other, runner)) continue;
            const int runnerLiberties = board.libertiesAfter(other, runner, 4) - 1;
            if (runnerLiberties < fewest) {
                fewest = runnerLiberties;
                atari = at;
            }
        }
        if (atari == kPass) return false;
        board.play(atari, attacker);
    }
    return false;
}

bool isLadderCapture(const Board& board, Vertex v, Cell attacker) {
    const Cell runner = opponentCell(attacker);
    for (int d : board.directions()) {
        const Vertex n = v + d;
        if (board.at(n) != runner || !board.mayHaveLibertiesAtMost(n, 2) ||
            board.liberties(n, 3) != 2) {
            continue;
        }
        if (!board.isLegal(v, attacker) || board.libertiesAfter(v, attacker, 2) < 2) return false;
        Board after = board;
        after.play(v, attacker);
        if (after.at(n) == runner && after.inAtari(n) && isCapturedInLadder(after, n)) return true;
    }
    return false;
}

}  // namespace kestrin::engine
