/*
 * Turns a plain description of a position into the JSON state that VarkandeEngine::fromJson loads,
 * so an engine starts from the same document format it restores from. idsOf goes the other way,
 * from card pointers to the id strings in which the piles are given.
 */
#pragma once

// Engines in a chosen position with chosen card piles, built through the state document.

#include <string>
#include <vector>

#include "support/board_diagram.h"
#include "varkande/varkande_engine.h"

namespace kestrin::testing {

struct VarkandeSetup {
    std::vector<std::string> board = std::vector<std::string>(9, ".........");
    StoneColor toMove = StoneColor::black;
    std::vector<std::string> deck;
    std::vector<std::string> handBlack;
    std::vector<std::string> handWhite;
    std::vector<std::string> discard;
};

inline nlohmann::ordered_json documentFor(const VarkandeSetup& setup) {
    const GoBoard board = boardFromDiagram(setup.board);
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    // Colours are written as their StoneColor integers in the order of board.cells(), so the
    // enum's numbering is part of the document.
    for (StoneColor c : board.cells()) cells.push_back(static_cast<int>(c));
    return {
        {"boardSize", board.size()},
        {"komi", 6.5},
        {"cells", cells},
        {"currentPlayer", static_cast<int>(setup.toMove)},
        {"deck", setup.deck},
        {"discard", setup.discard},
        {"handBlack", setup.handBlack},
        {"handWhite", setup.handWhite},
    };
}

inline VarkandeEngine engineFor(const VarkandeSetup& setup) {
    return VarkandeEngine::fromJson(documentFor(setup));
}

inline std::vector<std::string> idsOf(const std::vector<const JokerCard*>& cards) {
    std::vector<std::string> ids;
    // Order and duplicates are kept; a null pointer is not allowed.
    for (const JokerCard* card : cards) ids.push_back(card->id);
    return ids;
}

}  // namespace kestrin::testing
