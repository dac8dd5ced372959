#pragma once

#include <optional>
#include <string>

#include "go_game.h"

namespace kestrin {

// Writes a game as compact single-line SGF (file format 4): header, size, komi, optional
// event and result, handicap or setup stones, then one node per move. Numbers are written
// the same in every locale.
class SgfWriter {
public:
    static std::string write(const GoGame& game,
                             const std::optional<std::string>& event = std::nullopt);
};

}  // namespace kestrin
