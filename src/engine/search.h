#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/board.h"
#include "engine/playout.h"

namespace kestrin::engine {

struct SearchLimits {
    std::chrono::milliseconds time{1000};
    std::int64_t maxPlayouts = 0;  // 0: no limit besides the time
};

struct MoveStats {
    Vertex move = kPass;
    int visits = 0;
    // For the player to move at the root: the share of playouts won, with a little of the
    // margin blended in (see the search).
    double winRate = 0;
};

struct SearchResult {
    std::vector<MoveStats> moves;  // most visited first
    std::int64_t playouts = 0;
    double seconds = 0;
    double meanScore = 0;  // Black's mean playout margin (komi included)
    // Per core point index: +1 always Black's at the end of the playouts, −1 always White's.
    std::vector<float> ownership;

    // The most visited move, or kPass when the root had no candidate.
    Vertex bestMove() const { return moves.empty() ? kPass : moves.front().move; }
    double bestWinRate() const { return moves.empty() ? 0.5 : moves.front().winRate; }
};

// Monte-Carlo tree search with RAVE: each tree move is valued by a blend of its own playout
// wins and the wins of playouts in which its colour played that point first (AMAF), with
// priors from the playout knowledge. Several threads share one tree under one lock held only
// while walking the tree; a thread's pending playout counts as a loss for the moves on its
// path (virtual loss), steering the others elsewhere. The tree of the previous search is
// kept and reused when the new root follows it by known moves.
class Search {
public:
    Search(double komi, int threads, std::uint64_t seed);
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // Makes `board` the root. The old tree is kept when `movesSince` played from the old root
    // reach a position equal to `board`; otherwise (or without them) the tree starts afresh.
    void setRoot(const Board& board, const std::optional<std::vector<Vertex>>& movesSince);
    void setKomi(double komi);
    SearchResult run(const SearchLimits& limits);

    // Tree nodes reused from the previous search at the last setRoot (for tests and logs).
    std::int64_t reusedVisits() const { return _reusedVisits; }

private:
    struct Node;
    struct Worker;
    void _work(Worker& worker, const SearchLimits& limits,
               std::chrono::steady_clock::time_point deadline);
    void _expand(Node& node, const Board& board);
    bool _shouldStop(const SearchLimits& limits, std::chrono::steady_clock::time_point start,
                     std::chrono::steady_clock::time_point deadline);
    SearchResult _collect(double seconds) const;

    double _komi;
    int _threads;
    std::uint64_t _seed;
    std::unique_ptr<Node> _root;
    Board _rootBoard;
    std::int64_t _reusedVisits = 0;
    std::int64_t _nodeCount = 0;

    // Everything below is guarded by _lock during a search.
    mutable std::mutex _lock;
    std::int64_t _playouts = 0;
    double _scoreSum = 0;
    std::vector<std::int32_t> _blackOwned;
    std::vector<std::int32_t> _whiteOwned;
    bool _stop = false;
};

}  // namespace kestrin::engine
