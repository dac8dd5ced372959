/*
 * Keeps chains, pseudo-liberties and the list of empty points up to date as stones are played, so
 * that queries need no board scan. A move places a one-stone chain, updates the liberties of its
 * neighbours, merges friendly chains and then removes opponent chains left without liberties. A
 * chain is identified by its head, the one stone whose chain label is itself, and its totals are
 * valid only at that index. The liberty queries walk the circular stone lists and use a shared
 * mark array to count each point once.
 */
#include "engine/board.h"

#include <algorithm>
#include <stdexcept>

namespace kestrin::engine {

Board::Board(int size) : _size(size) {
    if (size < 1 || size > kMaxBoardSize) throw std::invalid_argument("board size out of range");
    const int s = stride();
    // Neighbour offsets depend on the board size: on 9x9 the stride is 11, so one row down is +11.
    _directions = {-1, 1, -s, s};
    _diagonalOffsets = {-s - 1, -s + 1, s - 1, s + 1};
    // Everything starts off board and only the playable cells are then opened, which leaves the
    // padding ring closed around them.
    _cells.fill(Cell::offBoard);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Vertex v = vertex(x, y);
            _cells[v] = Cell::empty;
            _addEmpty(v);
        }
    }
}

Board Board::fromGoBoard(const GoBoard& board, StoneColor toMove, std::optional<int> koPoint) {
    Board result(board.size());
    // Stones are placed one by one without captures: a position from the rules engine has
    // none pending, so each placement only joins chains and takes liberties.
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            const StoneColor c = board.at(x, y);
            if (c == StoneColor::empty) continue;
            result.play(result.vertex(x, y), toCell(c));
        }
    }
    // Each placement above changed the turn, ko, last move and counters, so these are set only
    // after the last stone is down.
    result._toMove = toCell(toMove);
    // On 9x9, core index 10 is (1, 1), which becomes vertex 2 + 2 · 11 = 24.
    result._ko = koPoint ? result.fromPointIndex(*koPoint) : kPass;
    result._lastMove = kPass;
    result._passes = 0;
    result._moveCount = 0;
    return result;
}

void Board::_addEmpty(Vertex v) {
    _emptyIndex[v] = static_cast<std::int16_t>(_emptyCount);
    _emptyList[_emptyCount++] = static_cast<std::int16_t>(v);
}

// Moves the last entry into the freed slot, so removal is O(1) but the list order depends on the
// move history.
void Board::_removeEmpty(Vertex v) {
    const int i = _emptyIndex[v];
    const Vertex last = _emptyList[--_emptyCount];
    _emptyList[i] = static_cast<std::int16_t>(last);
    _emptyIndex[last] = static_cast<std::int16_t>(i);
}

// The sums make the one-liberty test work. Two stones touching vertex 24 give n = 2, sum 48,
// squares 1152, and 2 · 1152 = 48². Liberties 24 and 25 give 2 · 1201 = 2402 against 49² = 2401,
// so they are told apart.
void Board::_addLiberty(Vertex head, Vertex liberty) {
    Chain& c = _chains[head];
    ++c.pseudoLiberties;
    c.libertySum += liberty;
    c.libertySquareSum += static_cast<std::int64_t>(liberty) * liberty;
}

void Board::_removeLiberty(Vertex head, Vertex liberty) {
    Chain& c = _chains[head];
    --c.pseudoLiberties;
    c.libertySum -= liberty;
    c.libertySquareSum -= static_cast<std::int64_t>(liberty) * liberty;
}

int Board::play(Vertex v, Cell color) {
    ++_moveCount;
    _toMove = opponentCell(color);
    // Cleared for passes as well, so a ko ban lasts for one move only.
    _ko = kPass;
    _lastMove = v;
    if (v == kPass) {
        ++_passes;
        return 0;
    }
    _passes = 0;

    _cells[v] = color;
    _removeEmpty(v);
    _chainOf[v] = static_cast<std::int16_t>(v);
    _nextStone[v] = static_cast<std::int16_t>(v);
    _chains[v] = Chain{1, 0, 0, 0};
    for (int d : _directions) {
        const Vertex n = v + d;
        const Cell c = _cells[n];
        if (c == Cell::empty) {
            _addLiberty(v, n);
        } else if (c != Cell::offBoard) {
            // Both colours lose the point. A chain touching it with two stones is visited twice
            // and loses two pseudo-liberties, matching how they were added.
            _removeLiberty(_chainOf[n], v);
        }
    }
    for (int d : _directions) {
        const Vertex n = v + d;
        // The new stone may touch the same chain on several sides; comparing heads keeps a chain
        // from being merged with itself, which would double its totals and split its circle.
        if (_cells[n] == color && _chainOf[n] != _chainOf[v]) _merge(_chainOf[n], _chainOf[v]);
    }
    const Cell opponent = opponentCell(color);
    int captured = 0;
    Vertex lastCaptured = kPass;
    for (int d : _directions) {
        const Vertex n = v + d;
        // A captured chain's cells are already empty when another direction reaches it, so it is
        // not counted twice.
        if (_cells[n] == opponent && _chains[_chainOf[n]].pseudoLiberties == 0) {
            lastCaptured = n;
            captured += _capture(n);
        }
    }
    // A single stone that took a single stone and has one liberty left can only have the captured
    // point as that liberty, so retaking there at once is barred.
    if (captured == 1 && chainSize(v) == 1 && inAtari(v)) _ko = lastCaptured;
    return captured;
}

void Board::_merge(Vertex keep, Vertex absorbed) {
    // Relabel the smaller chain.
    if (_chains[keep].size < _chains[absorbed].size) std::swap(keep, absorbed);
    // Relabelling has to finish before the splice, while this circle still holds only the absorbed
    // stones.
    Vertex s = absorbed;
    do {
        _chainOf[s] = static_cast<std::int16_t>(keep);
        s = _nextStone[s];
    } while (s != absorbed);
    // With circles a→b→a and c→d→c, swapping the links of a and c gives a→d→c→b→a.
    std::swap(_nextStone[keep], _nextStone[absorbed]);  // splice the two circles
    Chain& k = _chains[keep];
    const Chain& a = _chains[absorbed];
    k.size = static_cast<std::int16_t>(k.size + a.size);
    // Pseudo-liberties count stone and point pairs, so totals simply add up even when both chains
    // share a liberty.
    k.pseudoLiberties = static_cast<std::int16_t>(k.pseudoLiberties + a.pseudoLiberties);
    k.libertySum += a.libertySum;
    k.libertySquareSum += a.libertySquareSum;
}

int Board::_capture(Vertex stone) {
    const Vertex head = _chainOf[stone];
    const int count = _chains[head].size;
    Vertex s = head;
    // All stones are emptied first, so the second walk credits only surviving chains. The links
    // are left intact because that walk still needs them.
    do {
        _cells[s] = Cell::empty;
        _addEmpty(s);
        s = _nextStone[s];
    } while (s != head);
    // Every chain touching a freed point gains it once per touching stone.
    do {
        for (int d : _directions) {
            const Cell c = _cells[s + d];
            if (c == Cell::black || c == Cell::white) _addLiberty(_chainOf[s + d], s);
        }
        s = _nextStone[s];
    } while (s != head);
    return count;
}

// Although const, this writes the mark array, so two threads must not query the same board at
// once. The limit must be at least 1, as it is tested after a liberty is counted, and the output
// needs room for that many entries.
int Board::liberties(Vertex stone, int limit, Vertex* out) const {
    const std::uint32_t mark = _nextMark();
    int count = 0;
    const Vertex head = _chainOf[stone];
    Vertex s = head;
    do {
        for (int d : _directions) {
            const Vertex n = s + d;
            if (_cells[n] == Cell::empty && _marks[n] != mark) {
                _marks[n] = mark;
                if (out) out[count] = n;
                if (++count >= limit) return count;
            }
        }
        s = _nextStone[s];
    } while (s != head);
    return count;
}

int Board::libertiesAfter(Vertex v, Cell color, int limit) const {
    // Gather the liberties of the would-be chain: v's empty neighbours, the liberties of the
    // own chains it joins (v itself excluded), and the stones of opponent chains it captures.
    std::array<Vertex, 4> joined{};
    int joinedCount = 0;
    std::array<Vertex, 4> captured{};
    int capturedCount = 0;
    const Cell opponent = opponentCell(color);
    for (int d : _directions) {
        const Vertex n = v + d;
        if (_cells[n] == color) {
            // The same chain can be listed twice here; the marks keep its liberties from being
            // counted again.
            joined[joinedCount++] = _chainOf[n];
        } else if (_cells[n] == opponent && inAtari(n)) {
            captured[capturedCount++] = _chainOf[n];
        }
    }
    const std::uint32_t mark = _nextMark();
    // Marked in advance because the cell still reads as empty and would otherwise count as a
    // liberty of the joined chains.
    _marks[v] = mark;
    int count = 0;
    // Returns true once the limit is reached, which lets the loops below stop early.
    const auto add = [&](Vertex p) {
        if (_marks[p] == mark) return false;
        _marks[p] = mark;
        return ++count >= limit;
    };
    for (int d : _directions) {
        if (_cells[v + d] == Cell::empty && add(v + d)) return count;
    }
    for (int i = 0; i < capturedCount; ++i) {
        // A captured stone next to v or to a joined chain becomes a liberty; counting every
        // captured stone that touches the new chain is enough, and each captured stone
        // touching v counts at least once.
        Vertex s = captured[i];
        do {
            bool touches = false;
            for (int d : _directions) {
                const Vertex n = s + d;
                if (n == v) touches = true;
                for (int j = 0; j < joinedCount; ++j) touches |= _cells[n] == color && _chainOf[n] == joined[j];
            }
            if (touches && add(s)) return count;
            s = _nextStone[s];
        } while (s != captured[i]);
    }
    for (int j = 0; j < joinedCount; ++j) {
        Vertex s = joined[j];
        do {
            for (int d : _directions) {
                if (_cells[s + d] == Cell::empty && add(s + d)) return count;
            }
            s = _nextStone[s];
        } while (s != joined[j]);
    }
    return count;
}

bool Board::samePosition(const Board& other) const {
    // Equal sizes are needed before the cells can be compared, since the stride fixes the layout.
    // Last move, passes and move count are ignored.
    if (_size != other._size || _toMove != other._toMove || _ko != other._ko) return false;
    return std::equal(_cells.begin(), _cells.begin() + stride() * stride(), other._cells.begin());
}

bool Board::checkConsistency() const {
    int empties = 0;
    for (Vertex v = 0; v < stride() * stride(); ++v) {
        const Cell c = _cells[v];
        if (c == Cell::empty) {
            ++empties;
            // Each empty point must lead to its own list slot; with the final count check, this
            // shows the list holds exactly the empty points.
            if (_emptyIndex[v] >= _emptyCount || _emptyList[_emptyIndex[v]] != v) return false;
        }
        if ((c != Cell::black && c != Cell::white) || _chainOf[v] != v) continue;
        // v heads a chain: recount it.
        Chain fresh;
        Vertex s = v;
        do {
            if (_cells[s] != c || _chainOf[s] != v) return false;
            ++fresh.size;
            for (int d : _directions) {
                if (_cells[s + d] == Cell::empty) {
                    ++fresh.pseudoLiberties;
                    fresh.libertySum += s + d;
                    fresh.libertySquareSum += static_cast<std::int64_t>(s + d) * (s + d);
                }
            }
            // The size bound ends the walk if damaged links never lead back to the head.
            s = _nextStone[s];
        } while (s != v && fresh.size <= kMaxVertices);
        const Chain& kept = _chains[v];
        // A chain with no pseudo-liberties also fails, as it should have been captured.
        if (fresh.size != kept.size || fresh.pseudoLiberties != kept.pseudoLiberties ||
            fresh.libertySum != kept.libertySum ||
            fresh.libertySquareSum != kept.libertySquareSum || fresh.pseudoLiberties == 0) {
            return false;
        }
    }
    return empties == _emptyCount;
}

}  // namespace kestrin::engine
