#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/go_board.h"
#include "tsumego_problem.h"

namespace kestrin {

// Makes fresh problems: single- and two-stone captures and ladders, checked with the rules
// engine while they are made, and corner life-and-death problems made by placing a built-in
// template in a corner of a larger board with one of the eight symmetries of the square.
// Generation never fails: each kind retries, then tries once with a fixed seed, and finally
// falls back to the first built-in problem.
class TsumegoGenerator {
public:
    using Random = std::mt19937_64;

    // One move of a ladder: Black's ataris and captures, White's escapes.
    struct LadderMove {
        int x = 0;
        int y = 0;
        bool isWhite = false;
        friend bool operator==(const LadderMove&, const LadderMove&) = default;
    };

    // A problem of the category, made with its own generator: seeded from std::random_device,
    // or from `seed` when one is given.
    static TsumegoProblem generateForCategory(TsumegoCategory category,
                                              std::optional<std::uint64_t> seed = std::nullopt);

    static TsumegoProblem generateCapture(Random& random);
    static TsumegoProblem generateLadder(Random& random);
    static TsumegoProblem generateCornerLifeDeath(Random& random);

    // The steps below are the algorithm's building blocks; they are public so that tests can
    // pin each one down.
    static std::optional<TsumegoProblem> _trySingleStoneCapture(Random& random,
                                                                TsumegoDifficulty difficulty);
    static std::optional<TsumegoProblem> _tryTwoStoneCapture(Random& random,
                                                             TsumegoDifficulty difficulty);
    static std::optional<TsumegoProblem> _tryLadder(Random& random);
    // Black's moves that capture the white group at `chasedIndex`, with White's escapes in
    // between; none when the chase fails within `depth` escapes.
    static std::optional<std::vector<LadderMove>> _solveLadder(const GoBoard& board,
                                                               int chasedIndex, int depth);
    // Black's line that starts with the atari at `liberty` (a liberty of the chased group,
    // which has two) and captures the group, with White's escapes in between; none when
    // that atari fails within `depth` escapes.
    static std::optional<std::vector<LadderMove>> _ladderLineFrom(const GoBoard& board,
                                                                  int chasedIndex, int liberty,
                                                                  int depth);
    // Adds to the answer tree below `node` (Black to move on `board`) every other atari
    // that still captures the chased group, each followed by White's forced escape, here
    // and at every later Black move of every accepted line.
    static void _acceptEveryWinningAtari(TsumegoSolutionNode& node, const GoBoard& board,
                                         int chasedIndex, int depth);
    // The first node of the answer chain (`moves` not empty).
    static TsumegoSolutionNode _chainFromMoves(const std::vector<LadderMove>& moves);
    static TsumegoDifficulty _randomDifficulty(Random& random,
                                               const std::vector<TsumegoDifficulty>& choices);
    // The template moved to a board of `boardSize`: mirrored when symmetry ≥ 4, turned
    // (symmetry mod 4) quarter turns, then shifted into corner 0 top left, 1 top right,
    // 2 bottom left or 3 bottom right. The template's stones come first, in their order;
    // after them, stones that close the sides of its square that are no board edges (White
    // along White's eye space, Black around White), so that White lives or dies inside as
    // on the template's own board. The identifier is made by _nextId.
    static TsumegoProblem _placeTemplate(const TsumegoProblem& templateProblem, int boardSize,
                                         int symmetry, int corner);
    // prefix + "-gen-" + a counter of the run + "-" + microseconds since the epoch.
    static std::string _nextId(const std::string& prefix);
    // The built-in life-and-death problems, collected once.
    static const std::vector<TsumegoProblem>& _lifeAndDeathTemplates();
};

}  // namespace kestrin
