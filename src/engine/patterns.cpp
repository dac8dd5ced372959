#include "engine/patterns.h"

#include <array>
#include <bitset>
#include <string>
#include <vector>

namespace kestrin::engine {
namespace {

// 3×3 shapes centred on the candidate point. X and O are the two colours (either may be the
// player), '.' empty, '#' off the board, '?' anything, 'x' anything but X, 'o' anything but O.
constexpr std::array<const char*, 13> kPatterns = {
    "XOX" "..." "???",  // hane enclosing a stone
    "XO." "..." "?.?",  // hane, not cutting
    "XO?" "X.." "x.?",  // hane at the head (magari)
    ".O." "X.." "...",  // diagonal attachment
    "XO?" "O.o" "?o?",  // unprotected cut
    "XO?" "O.X" "???",  // cut after a peep
    "?X?" "O.O" "ooo",  // cut through a gap
    "OX?" "o.O" "???",  // cut of a knight's move
    "X.?" "O.?" "##?",  // edge: chase
    "OX?" "X.O" "###",  // edge: block the cut
    "?X?" "x.O" "###",  // edge: block the connection
    "?XO" "x.x" "###",  // edge: descent
    "?OX" "X.O" "###",  // edge: cut
};

std::vector<int> cellsMatching(char symbol) {
    constexpr int empty = 0, x = 1, o = 2, off = 3;
    switch (symbol) {
    case 'X': return {x};
    case 'O': return {o};
    case '.': return {empty};
    case '#': return {off};
    case 'x': return {empty, o, off};
    case 'o': return {empty, x, off};
    default: return {empty, x, o, off};
    }
}

// Cell (row, column) of a 3×3 string after one of the 8 symmetries.
std::string transformed(const std::string& shape, int symmetry) {
    std::string out(9, '?');
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            int rr = r, cc = c;
            if (symmetry & 1) cc = 2 - cc;
            if (symmetry & 2) rr = 2 - rr;
            if (symmetry & 4) std::swap(rr, cc);
            out[rr * 3 + cc] = shape[r * 3 + c];
        }
    }
    return out;
}

void addAllCodes(std::bitset<65536>& table, const std::string& shape, bool swapColors) {
    // The 8 surrounding cells in neighborhoodCode order (the centre, index 4, is skipped).
    constexpr int cellOrder[8] = {0, 1, 2, 3, 5, 6, 7, 8};
    std::vector<std::uint16_t> codes{0};
    for (int i = 0; i < 8; ++i) {
        std::vector<std::uint16_t> next;
        for (int cell : cellsMatching(shape[cellOrder[i]])) {
            if (swapColors && (cell == 1 || cell == 2)) cell = 3 - cell;
            for (std::uint16_t code : codes) {
                next.push_back(static_cast<std::uint16_t>(code | cell << (2 * i)));
            }
        }
        codes = std::move(next);
    }
    for (std::uint16_t code : codes) table.set(code);
}

std::bitset<65536> buildTable() {
    std::bitset<65536> table;
    for (const char* pattern : kPatterns) {
        for (int symmetry = 0; symmetry < 8; ++symmetry) {
            const std::string shape = transformed(pattern, symmetry);
            addAllCodes(table, shape, false);
            addAllCodes(table, shape, true);
        }
    }
    return table;
}

}  // namespace

bool matchesLocalPattern(std::uint16_t neighborhood) {
    static const std::bitset<65536> table = buildTable();
    return table.test(neighborhood);
}

}  // namespace kestrin::engine
