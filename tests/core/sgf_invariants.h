#pragma once

// Properties that hold for every input of the SGF reader and loader. The fuzz target runs
// them on arbitrary bytes; the regression test runs them on every input the fuzzer once
// broke (tests/data/sgf/regressions).
//  - parse and tryParse agree (same tree, or the same non-empty message);
//  - copying a tree, and writing it out and reading it back, give an equal tree;
//  - a loaded game written by SgfWriter loads back to the same position and result.

#include <optional>
#include <string>
#include <string_view>

#include "core/sgf_game_loader.h"
#include "core/sgf_parser.h"
#include "core/sgf_writer.h"
#include "sgf_tree_text.h"

namespace kestrin::testing {

// The first property that fails, or the empty text.
inline std::string sgfInvariantViolation(std::string_view text) {
    const SgfParseResult result = SgfParser::tryParse(text);
    try {
        const SgfNode root = SgfParser::parse(text);
        if (!result.ok() || !(root == *result.root)) return "parse and tryParse disagree";
    } catch (const SgfParseException& e) {
        if (result.ok() || e.message() != result.errorMessage || e.message().empty()) {
            return "parse and tryParse fail differently";
        }
    }
    if (!result.ok()) return {};

    const SgfNode& root = *result.root;
    const SgfNode copy = root;
    if (!(copy == root)) return "a copied tree differs";
    const SgfParseResult reread = SgfParser::tryParse(sgfTreeText(root));
    if (!reread.ok() || !(*reread.root == root)) return "the tree does not survive writing";

    std::optional<GoGame> game;
    try {
        game.emplace(SgfGameLoader::loadMainLine(root));
    } catch (const SgfParseException&) {
        return {};  // a board size or setup that a game cannot hold
    }
    const GoGame again =
        SgfGameLoader::loadMainLine(SgfParser::parse(SgfWriter::write(*game, "ev]\\")));
    if (again.boardSize() != game->boardSize() || again.komi() != game->komi() ||
        again.handicap() != game->handicap() || again.whiteSetup() != game->whiteSetup() ||
        again.firstPlayer() != game->firstPlayer()) {
        return "the written game has another setup";
    }
    if (!(again.board() == game->board()) || again.moves().size() != game->moves().size() ||
        again.currentPlayer() != game->currentPlayer()) {
        return "the written game has other moves";
    }
    if (again.endReason() != game->endReason() || again.winner() != game->winner()) {
        return "the written game has another result";
    }
    return {};
}

}  // namespace kestrin::testing
