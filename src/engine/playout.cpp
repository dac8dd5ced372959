#include "engine/playout.h"

#include <algorithm>

#include "engine/patterns.h"
#include "engine/tactics.h"

namespace kestrin::engine {
namespace {

// Up to a handful of candidate answers; one is taken at random.
struct Candidates {
    std::array<Vertex, 16> items{};
    int count = 0;
    void add(Vertex v) {
        if (count < static_cast<int>(items.size())) items[count++] = v;
    }
    Vertex pick(FastRandom& random) const { return items[random.below(count)]; }
};

bool isAcceptable(const Board& board, Vertex v, Cell color) {
    return board.isLegal(v, color) && !board.isEyeLike(v, color) &&
           !isBadSelfAtari(board, v, color);
}

// Answers to an atari on the own chain through `stone`: capture an adjacent chain that is
// itself in atari, or extend when that gives at least two liberties.
void addAtariEscapes(const Board& board, Vertex stone, Cell color, Candidates& out) {
    const Cell opponent = opponentCell(color);
    Vertex s = stone;
    do {
        for (int d : board.directions()) {
            const Vertex n = s + d;
            if (board.at(n) == opponent && board.inAtari(n)) {
                const Vertex liberty = board.atariLiberty(n);
                if (board.isLegal(liberty, color)) out.add(liberty);
            }
        }
        s = board.nextStone(s);
    } while (s != stone);
    // Running is an answer when it reaches three liberties, or two that no ladder takes.
    const Vertex liberty = board.atariLiberty(stone);
    if (!board.isLegal(liberty, color)) return;
    const int liberties = board.libertiesAfter(liberty, color, 3);
    if (liberties >= 3 || (liberties == 2 && !isCapturedInLadder(board, stone))) out.add(liberty);
}

// The middle of a straight or bent three-point eye space that the last move borders: the
// point that makes two eyes for the owner of the space and kills when the other colour
// takes it.
Vertex nakadePoint(const Board& board, Vertex last) {
    const Cell outside = opponentCell(board.at(last));  // never on the space's border
    for (int d : board.directions()) {
        const Vertex start = last + d;
        if (board.at(start) != Cell::empty) continue;
        // The empty region through `start`, given up as soon as it cannot be such a space:
        // more than three points, a point with three empty neighbours, a border of both colours.
        std::array<Vertex, 3> region{start};
        int count = 1;
        Vertex middle = kPass;
        bool enclosed = true;
        for (int i = 0; i < count && enclosed; ++i) {
            int empties = 0;
            for (int e : board.directions()) {
                const Vertex n = region[i] + e;
                const Cell c = board.at(n);
                if (c == outside) {
                    enclosed = false;
                } else if (c == Cell::empty) {
                    ++empties;
                    if (std::find(region.begin(), region.begin() + count, n) !=
                        region.begin() + count) {
                        continue;
                    }
                    if (count == 3) {
                        enclosed = false;
                    } else {
                        region[count++] = n;
                    }
                }
            }
            if (empties > 2) enclosed = false;
            if (empties == 2) middle = region[i];
        }
        if (enclosed && count == 3) return middle;
    }
    return kPass;
}

}  // namespace

bool isBadSelfAtari(const Board& board, Vertex v, Cell color) {
    int emptyNeighbors = 0;
    int joinedStones = 0;
    for (int d : board.directions()) {
        const Cell c = board.at(v + d);
        if (c == Cell::empty) {
            if (++emptyNeighbors >= 2) return false;
        } else if (c == color) {
            joinedStones += board.chainSize(v + d);  // a chain met twice only overcounts
        }
    }
    if (joinedStones == 0) return false;  // a lone stone: throw-ins stay allowed
    return board.libertiesAfter(v, color, 2) < 2;
}

PolicyMove choosePlayoutMove(const Board& board, FastRandom& random) {
    const Cell color = board.toMove();
    const Vertex last = board.lastMove();
    if (last != kPass) {
        Candidates escapes;
        for (int d : board.directions()) {
            const Vertex n = last + d;
            if (board.at(n) == color && board.inAtari(n)) addAtariEscapes(board, n, color, escapes);
        }
        if (escapes.count > 0) return {escapes.pick(random), PolicyRule::atariEscape};

        if (board.at(last) == opponentCell(color) && board.inAtari(last)) {
            const Vertex liberty = board.atariLiberty(last);
            if (board.isLegal(liberty, color)) return {liberty, PolicyRule::capture};
        }

        const Vertex nakade = nakadePoint(board, last);
        if (nakade != kPass && board.isLegal(nakade, color)) return {nakade, PolicyRule::nakade};

        Candidates shapes;
        const auto tryShape = [&](Vertex v) {
            if (board.at(v) == Cell::empty && matchesLocalPattern(neighborhoodCode(board, v)) &&
                isAcceptable(board, v, color)) {
                shapes.add(v);
            }
        };
        for (int d : board.directions()) tryShape(last + d);
        for (int d : board.diagonals()) tryShape(last + d);
        if (shapes.count > 0) return {shapes.pick(random), PolicyRule::pattern};
    }

    const int empties = board.emptyCount();
    if (empties > 0) {
        const int start = random.below(empties);
        for (int i = 0; i < empties; ++i) {
            int k = start + i;
            if (k >= empties) k -= empties;
            const Vertex v = board.emptyAt(k);
            if (isAcceptable(board, v, color)) return {v, PolicyRule::random};
        }
    }
    return {kPass, PolicyRule::pass};
}

int runPlayout(Board& board, FastRandom& random, int maxMoves, FirstPlays* firstPlays,
               int firstIndex) {
    int played = 0;
    while (board.consecutivePasses() < 2 && played < maxMoves) {
        const Cell color = board.toMove();
        const Vertex v = choosePlayoutMove(board, random).vertex;
        if (firstPlays && v != kPass && firstPlays->color[v] == 0) {
            firstPlays->color[v] = static_cast<std::uint8_t>(color);
            firstPlays->index[v] = static_cast<std::int16_t>(firstIndex + played);
        }
        board.play(v, color);
        ++played;
    }
    return played;
}

Cell playoutOwner(const Board& board, Vertex v) {
    const Cell c = board.at(v);
    if (c != Cell::empty) return c;
    Cell owner = Cell::empty;
    for (int d : board.directions()) {
        const Cell n = board.at(v + d);
        if (n == Cell::offBoard) continue;
        if (n == Cell::empty || (owner != Cell::empty && n != owner)) return Cell::empty;
        owner = n;
    }
    return owner;
}

double playoutScore(const Board& board, double komi) {
    int balance = 0;
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            const Cell owner = playoutOwner(board, board.vertex(x, y));
            balance += owner == Cell::black ? 1 : owner == Cell::white ? -1 : 0;
        }
    }
    return balance - komi;
}

}  // namespace kestrin::engine
