#pragma once

// Finished positions shared by the tests of the end of a game: dead-stone judgement, the
// clean-up before passing and the review of a finished game.

#include <string>
#include <vector>

#include "core/go_game.h"

namespace kestrin::testing {

// Finished 9×9 games of GNU Go against itself (level 1, komi 7.5), with the stones GNU Go
// calls dead.
struct FinishedGame {
    const char* name;
    std::vector<std::string> rows;
    const char* dead;
};

inline const FinishedGame kWhiteStonesDeadInBlackArea = {
    "WhiteStonesDeadInBlackArea",
    {"..OOOOOX.",
     "..O.OXXX.",
     "..OOXXO..",
     "..OX.....",
     "..OXX.X..",
     ".OOOX..X.",
     "..OXXOO..",
     ".OOXOX...",
     ".OXX....."},
    "E2 F3 G3 G7"};
inline const FinishedGame kBlackStonesDeadInWhiteArea = {
    "BlackStonesDeadInWhiteArea",
    {"...OOX...",
     "..OOX.X..",
     "..OXX....",
     "..OXXXXXX",
     "...OOOOOX",
     "..OX...OX",
     "..OX.XOOX",
     ".XOX..O.O",
     "..X......"},
    "B2 C1 D2 D3 D4 F3"};
inline const FinishedGame kTwoDeadChains = {
    "TwoDeadChains",
    {".XOO.....",
     ".XXO..O..",
     "..XOO..O.",
     "..XO.OX..",
     ".X.XOOOOO",
     "...XXXXXO",
     "..XO..X.X",
     "..X......",
     "........."},
    "D3 G6"};
inline const FinishedGame kNothingDead = {
    "NothingDead",
    {"....XXO..",
     "...XXOO..",
     "..XXO.O..",
     "..XOO.O..",
     ".XOO..O..",
     ".XXO.OO..",
     ".XOOO....",
     "XXO......",
     "XOO......"},
    ""};

// The stones of `rows` ("X" black, "O" white) as a game's setup, `firstPlayer` to move.
inline SetupPosition setupFromDiagram(const std::vector<std::string>& rows,
                                      StoneColor firstPlayer = StoneColor::black) {
    SetupPosition setup;
    setup.firstPlayer = firstPlayer;
    const int n = static_cast<int>(rows.size());
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (rows[y][x] == 'X') setup.black.push_back({x, y});
            if (rows[y][x] == 'O') setup.white.push_back({x, y});
        }
    }
    return setup;
}

// The game that starts from `rows`, `firstPlayer` to move, and ends there by two passes.
inline GoGame gameEndedByTwoPasses(const std::vector<std::string>& rows, double komi,
                                   StoneColor firstPlayer = StoneColor::black) {
    GoGame game(static_cast<int>(rows.size()), komi, setupFromDiagram(rows, firstPlayer));
    game.pass();
    game.pass();
    return game;
}

}  // namespace kestrin::testing
