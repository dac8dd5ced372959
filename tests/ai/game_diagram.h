#pragma once

// Games set up from diagrams: black stones as setup stones, white stones played one by one
// with black passing in between, then the turn handed to `toMove`.

#include <string>
#include <vector>

#include "core/go_game.h"
#include "support/board_diagram.h"

namespace kestrin::testing {

inline GoGame gameFromDiagram(const std::vector<std::string>& rows, StoneColor toMove,
                              double komi = 7.5) {
    const GoBoard board = boardFromDiagram(rows);
    std::vector<Point> black, white;
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            if (board.at(x, y) == StoneColor::black) black.push_back({x, y});
            if (board.at(x, y) == StoneColor::white) white.push_back({x, y});
        }
    }
    GoGame game(board.size(), komi, black);
    if (black.empty() && !white.empty()) game.pass();  // no setup stones: black starts
    for (size_t i = 0; i < white.size(); ++i) {
        game.playMove(white[i].x, white[i].y);
        if (i + 1 < white.size()) game.pass();
    }
    if (game.currentPlayer() != toMove) game.pass();
    return game;
}

}  // namespace kestrin::testing
