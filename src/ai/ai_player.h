#pragma once

#include <optional>

#include "core/go_game.h"
#include "core/stone.h"

namespace kestrin {

// A computer player's choice: a point, or a pass when both coordinates are absent.
struct AiMove {
    std::optional<int> x;
    std::optional<int> y;

    bool isPass() const { return !x.has_value(); }
    friend bool operator==(const AiMove&, const AiMove&) = default;
};

// The one pass value every pass result uses.
inline constexpr AiMove kAiPass{};

// A computer player in the abstract: given a game and the colour whose turn it is, a legal
// point for that colour or a pass. Implementations are thread-safe and never change the game.
class AiPlayer {
public:
    virtual ~AiPlayer() = default;
    virtual AiMove chooseMove(const GoGame& game, StoneColor color) const = 0;
};

}  // namespace kestrin
