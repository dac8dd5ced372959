#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ai_player.h"
#include "ai_random.h"
#include "core/go_board.h"
#include "core/go_game.h"

namespace kestrin {

class FastBoard;

// A move and its value for the colour that would play it, in points of area-score margin.
struct ScoredMove {
    Point move;
    double score = 0;
};

struct AiMoveWithScore {
    AiMove move;
    double score = 0;
};

// The computer player: a quick local heuristic, random playouts guided by it, and a small
// Monte-Carlo tree search whose budgets grow with the strength level (1 to 9).
//
// The public operations are synchronous, never change the game they are given and are safe
// to call from several threads at once: each call runs on a private player of the same level
// with a generator of its own, seeded from std::random_device, or from the seed given to the
// constructor (then every call of this player repeats the same draws).
//
// The underscore-named steps below are the algorithm's parts. They are callable on their own
// so that each formula can be checked, and the analyzer evaluates played moves with
// `_evaluateMove`; they use this object's generator and are not thread-safe.
class HeuristicAi : public AiPlayer {
public:
    explicit HeuristicAi(int level, std::optional<std::uint64_t> seed = std::nullopt);

    int level() const { return _level; }

    // Up to 12 suggestions, best first; empty when the colour has no legal move.
    std::vector<ScoredMove> evaluateCandidates(const GoGame& game, StoneColor color) const;
    // The best move (or a pass) and its value for the colour.
    AiMoveWithScore chooseMoveWithScore(const GoGame& game, StoneColor color) const;
    // The move to play: legal for the colour, or a pass. Once the opponent has passed it
    // passes when the area count of the position as it stands favours the colour.
    AiMove chooseMove(const GoGame& game, StoneColor color) const override;

    // --- the algorithm's steps ---

    static double _quickHeuristic(const GoBoard& board, int x, int y, StoneColor color);
    static bool _isLikelyOwnEye(const GoBoard& board, int x, int y, StoneColor color);
    static int _mergedLibertyCount(const GoBoard& board, int x, int y, StoneColor color);
    std::vector<Point> _pickCandidates(const std::vector<Point>& moves, StoneColor color,
                                       const GoBoard& board, int count);
    double _randomPlayout(const GoBoard& board, StoneColor toMove, int turnLimit, double komi);
    double _evaluateMove(const GoGame& game, StoneColor color, Point move, int playouts);
    static double _passValue(const GoBoard& board, StoneColor color, double komi);
    std::vector<ScoredMove> _evaluateCandidatesSync(const GoGame& game, StoneColor color);
    AiMoveWithScore _chooseMoveWithScoreSync(const GoGame& game, StoneColor color);

    struct _MctsNode;
    struct _MctsCandidate;
    AiMove _chooseMoveMcts(const GoGame& game, StoneColor color);
    double _runMctsIteration(_MctsNode& node, int turnLimit, double komi);
    static _MctsCandidate& _selectChild(_MctsNode& node);
    static _MctsNode& _expandChild(_MctsNode& node, _MctsCandidate& candidate);
    // The root's choice: the earliest candidate with the most visits, the pass only when
    // allowed (or when it is the only candidate).
    static const _MctsCandidate& _mostVisited(const std::vector<_MctsCandidate>& candidates,
                                              bool passAllowed);
    int _candidateCountForLevel(int legalMoveCount) const;
    static double _emptyFraction(const GoBoard& board);

    // min(N², 8 × level + 30): the turns one playout may take.
    int _playoutTurnLimit(int boardSize) const;
    int _playoutsPerMove() const { return 2 * _level + 2; }
    int _mctsIterations() const { return 25 * _level + 30; }

private:
    HeuristicAi _playerForCall() const;
    double _playoutFrom(const FastBoard& start, StoneColor toMove, int turnLimit, double komi);

    int _level;
    std::optional<std::uint64_t> _seed;
    AiRandom _random;
};

// One move out of a search node; the pass when `move` is absent.
struct HeuristicAi::_MctsCandidate {
    std::optional<Point> move;
    double prior = 0;
    int visits = 0;
    double valueSum = 0;  // sum of playout margins black − (white + komi)
    std::unique_ptr<_MctsNode> child;
};

// One position of the search tree.
struct HeuristicAi::_MctsNode {
    GoBoard board;
    StoneColor toPlay = StoneColor::black;
    std::optional<int> koPoint;
    std::optional<std::vector<_MctsCandidate>> candidates;  // fixed once computed

    // The node's best moves by the quick heuristic with their priors, then the pass. The
    // side's own likely eyes are left out while another move is legal; the player's
    // generator orders moves of equal score.
    std::vector<_MctsCandidate>& ensureCandidatesComputed(HeuristicAi& ai);
};

}  // namespace kestrin
