#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/go_game.h"
#include "engine/search.h"

namespace kestrin::engine {

struct StrongEngineOptions {
    int threads = 2;
    std::uint64_t seed = 0;  // 0: drawn from std::random_device
    bool allowResign = true;
};

enum class EngineDecision { play, pass, resign };

struct EngineMove {
    EngineDecision decision = EngineDecision::pass;
    Point point;  // for play
    SearchResult search;
};

// Per core point index: the colour expected to own it at the end, or empty when unclear.
struct OwnershipEstimate {
    std::vector<float> ownership;  // +1 Black's … −1 White's
    std::vector<Point> deadStones;
    double blackMargin = 0;  // area after removing the dead stones, komi included
};

// The strong computer player: Monte-Carlo tree search plus the decisions around it, for a
// game scored by area with every stone on the board alive. Before passing it captures the
// opponent's dead stones inside its own area and fills the neutral points; it answers a pass
// by passing only when the count of the board as it stands makes it the winner, agrees with
// the playouts' judgement of the dead stones and no stone of its own is in doubt, or when
// nothing is left to gain. It resigns when the search finds the game hopeless and lost by
// more than a few points.
// Not thread-safe: one caller at a time (the search itself uses `options.threads` threads).
class StrongEngine {
public:
    explicit StrongEngine(StrongEngineOptions options = {});

    // The move for `color` in `game`, whose player to move is taken to be `color`.
    EngineMove chooseMove(const GoGame& game, StoneColor color, std::chrono::milliseconds budget);

    // Which stones would die if play went on (for final_status_list and final_score),
    // estimated from `playouts` playouts with each colour to move first.
    OwnershipEstimate estimateOwnership(const GoGame& game, std::int64_t playouts);

    // Tree visits kept from the previous move's search (for tests).
    std::int64_t reusedVisits() const { return _search.reusedVisits(); }

private:
    void _setRoot(const GoGame& game, StoneColor color);
    // Ownership seen from `color` when, after its pass, the opponent moves next.
    std::vector<float> _ownershipAfterPass(const GoGame& game, StoneColor color,
                                           std::chrono::milliseconds budget) const;
    std::optional<Point> _cleanupMove(const Board& board, Cell color,
                                      const std::vector<float>& ownership) const;

    StrongEngineOptions _options;
    Search _search;
    // The game the tree was last rooted at, to find the moves played since.
    std::optional<GoGame> _lastRootGame;
    StoneColor _lastRootColor = StoneColor::black;
};

// The dead stones and the margin that an ownership map implies (a stone is dead when its
// chain is owned on average by the other colour beyond `kDeadThreshold`).
OwnershipEstimate judgeOwnership(const GoBoard& board, double komi, std::vector<float> ownership);
inline constexpr float kDeadThreshold = 0.4f;

}  // namespace kestrin::engine
