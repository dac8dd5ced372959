#include "go_rules.h"

#include "errors.h"

namespace kestrin {
namespace {

const char* const kOffBoard = "Tahta dışı nokta";
const char* const kOccupied = "Nokta dolu";
const char* const kKo = "Ko kuralı: bu noktaya hemen geri oynanamaz";
const char* const kSuicide = "İntihar hamlesi: bu hamle kendi grubunu nefessiz bırakıyor";

// Flood number per point, 0 for not reached; a stone reached by an earlier flood belongs to
// a group that has already been decided.
using FloodMarks = std::array<std::uint8_t, kMaxBoardPoints>;

// Floods the group at `start`, marking its stones with `flood`, and stops as soon as it
// finds a liberty other than `excluded`.
bool groupHasLibertyBesides(const GoBoard& board, int start, int excluded, std::uint8_t flood,
                            FloodMarks& visited) {
    const int size = board.size();
    const StoneColor color = board.atIndex(start);
    std::array<std::int16_t, kMaxBoardPoints> stack;
    int top = 0;
    stack[top++] = static_cast<std::int16_t>(start);
    visited[start] = flood;
    while (top > 0) {
        const int index = stack[--top];
        for (const Point& n : board.neighborsOf(index % size, index / size)) {
            const int ni = board.indexOf(n.x, n.y);
            const StoneColor c = board.atIndex(ni);
            if (c == StoneColor::empty) {
                if (ni != excluded) return true;
            } else if (c == color && visited[ni] != flood) {
                visited[ni] = flood;
                stack[top++] = static_cast<std::int16_t>(ni);
            }
        }
    }
    return false;
}

// Whether a stone of `color` on the empty point `index` would keep a liberty after its
// captures: it touches an empty point, or joins a group that keeps another liberty, or
// fills the last liberty of an opponent group. This equals the full placement's suicide
// test without copying the board.
bool placementKeepsLiberty(const GoBoard& board, int x, int y, StoneColor color) {
    const int index = board.indexOf(x, y);
    const Neighbors neighbors = board.neighborsOf(x, y);
    for (const Point& n : neighbors) {
        if (board.at(n.x, n.y) == StoneColor::empty) return true;
    }
    FloodMarks visited{};
    std::uint8_t flood = 0;
    for (const Point& n : neighbors) {
        const int ni = board.indexOf(n.x, n.y);
        if (visited[ni]) continue;  // same group as an earlier neighbour, already decided
        const bool hasOtherLiberty = groupHasLibertyBesides(board, ni, index, ++flood, visited);
        if ((board.atIndex(ni) == color) == hasOtherLiberty) return true;
    }
    return false;
}

}  // namespace

MoveResult GoRules::applyMove(const GoBoard& board, int x, int y, StoneColor color,
                              std::optional<int> koPoint) {
    if (!board.isOnBoard(x, y)) throw IllegalMoveException(kOffBoard);
    if (board.at(x, y) != StoneColor::empty) throw IllegalMoveException(kOccupied);
    if (koPoint && *koPoint == board.indexOf(x, y)) throw IllegalMoveException(kKo);
    return _simulate(board, x, y, color);
}

bool GoRules::isLegalMove(const GoBoard& board, int x, int y, StoneColor color,
                          std::optional<int> koPoint) {
    if (!board.isOnBoard(x, y) || board.at(x, y) != StoneColor::empty) return false;
    if (koPoint && *koPoint == board.indexOf(x, y)) return false;
    return placementKeepsLiberty(board, x, y, color);
}

std::vector<Point> GoRules::legalMoves(const GoBoard& board, StoneColor color,
                                       std::optional<int> koPoint) {
    std::vector<Point> moves;
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            if (isLegalMove(board, x, y, color, koPoint)) moves.push_back({x, y});
        }
    }
    return moves;
}

MoveResult GoRules::_simulate(const GoBoard& board, int x, int y, StoneColor color) {
    MoveResult result{board.copy(), 0, std::nullopt, {}};
    GoBoard& next = result.board;
    next.setAt(x, y, color);
    const StoneColor opponent = opponentOf(color);

    std::array<bool, kMaxBoardPoints> visited{};
    for (const Point& n : next.neighborsOf(x, y)) {
        const int ni = next.indexOf(n.x, n.y);
        if (next.atIndex(ni) != opponent || visited[ni]) continue;
        const GroupInfo group = next.groupAt(n.x, n.y);
        for (int stone : group.stones) visited[stone] = true;
        if (group.libertyCount() == 0) {
            for (int stone : group.stones) result.captured.append(stone);
        }
    }
    for (int stone : result.captured) next.setAtIndex(stone, StoneColor::empty);

    const GroupInfo placed = next.groupAt(x, y);
    if (placed.libertyCount() == 0) throw IllegalMoveException(kSuicide);

    result.captureCount = result.captured.size();
    if (result.captureCount == 1 && placed.stones.size() == 1 && placed.libertyCount() == 1) {
        result.koPoint = result.captured[0];
    }
    return result;
}

}  // namespace kestrin
