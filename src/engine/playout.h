#pragma once

#include <array>
#include <cstdint>

#include "engine/board.h"

namespace kestrin::engine {

// A small fast generator (xorshift64*) for the playouts; one per search thread.
class FastRandom {
public:
    explicit FastRandom(std::uint64_t seed) : _state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next() {
        _state ^= _state >> 12;
        _state ^= _state << 25;
        _state ^= _state >> 27;
        return _state * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [0, bound).
    int below(int bound) {
        return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(bound)) >> 32);
    }

private:
    std::uint64_t _state;
};

// Why the playout policy chose a move, in the order it tries them.
enum class PolicyRule : std::uint8_t {
    atariEscape, capture, nakade, pattern, random, pass
};

struct PolicyMove {
    Vertex vertex = kPass;
    PolicyRule rule = PolicyRule::pass;
};

// The playout policy: answer an atari on the stones next to the opponent's last move (by
// capturing an attacker, or extending to three liberties or to two that no ladder takes),
// capture the last move's chain when it is in atari, play the middle of a three-point eye
// space next to it, play a local shape around the last move, else a random point. It never
// fills its own eye-like points and never plays a self-atari of two or more stones; it
// passes only when nothing else is left.
PolicyMove choosePlayoutMove(const Board& board, FastRandom& random);

// True when a stone of `color` on `v` would leave a chain of two or more stones with one
// liberty and capture nothing.
bool isBadSelfAtari(const Board& board, Vertex v, Cell color);

// Per-vertex record of the first colour to play on each point, for the AMAF statistics.
struct FirstPlays {
    std::array<std::uint8_t, kMaxVertices> color{};   // Cell of the first play, 0 for none
    std::array<std::int16_t, kMaxVertices> index{};   // its move number in the sequence
};

// Plays the policy until two passes in a row or `maxMoves`, noting first plays from move
// number `firstIndex` on. Returns the number of moves played.
int runPlayout(Board& board, FastRandom& random, int maxMoves, FirstPlays* firstPlays,
               int firstIndex);

// The owner of each point at the end of a playout: its stone, or the colour of all its
// neighbours for an empty point; Cell::empty for neither.
Cell playoutOwner(const Board& board, Vertex v);

// Black's area minus White's area minus komi, counted by playoutOwner.
double playoutScore(const Board& board, double komi);

}  // namespace kestrin::engine
