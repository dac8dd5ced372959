// The tree search with which the computer player chooses its moves in play.

#include <algorithm>
#include <cmath>

#include "core/go_rules.h"
#include "fast_board.h"
#include "heuristic_ai.h"

namespace kestrin {
namespace {

constexpr double kExploration = 1.4;
constexpr double kPassPrior = 0.02;
constexpr double kPassAllowedBelowEmptyFraction = 0.2;

}  // namespace

// Level 1 gives 1/9, raised to 0.15, so 100 legal moves leave 15; level 3 gives ceil(33.3) = 34,
// cut to 28. With 10 moves at level 1, the 2 computed are raised to 4.
int HeuristicAi::_candidateCountForLevel(int legalMoveCount) const {
    const double fraction = std::clamp(_level / 9.0, 0.15, 1.0);
    const auto count = static_cast<int>(std::ceil(legalMoveCount * fraction));
    return std::clamp(count, std::min(legalMoveCount, 4), std::min(legalMoveCount, 28));
}

double HeuristicAi::_emptyFraction(const GoBoard& board) {
    int empty = 0;
    for (int i = 0; i < board.totalPoints(); ++i) empty += board.atIndex(i) == StoneColor::empty;
    return static_cast<double>(empty) / board.totalPoints();
}

// Computed once per node: the stored list holds the visit counts and child nodes, so rebuilding it
// would throw away the subtree.
std::vector<HeuristicAi::_MctsCandidate>& HeuristicAi::_MctsNode::ensureCandidatesComputed(
    HeuristicAi& ai) {
    if (candidates) return *candidates;

    const FastBoard fast(board);
    // The legal moves, without the side's own likely eyes unless nothing else is legal.
    std::vector<ScoredMove> scored;
    std::vector<ScoredMove> ownEyes;
    for (int index = 0; index < fast.totalPoints(); ++index) {
        if (!fast.isLegal(index, toPlay, koPoint)) continue;
        const ScoredMove move{{index % fast.size(), index / fast.size()},
                              fast.quickHeuristic(index, toPlay)};
        (fast.isLikelyOwnEye(index, toPlay) ? ownEyes : scored).push_back(move);
    }
    if (scored.empty()) scored = std::move(ownEyes);
    const int kept = ai._candidateCountForLevel(static_cast<int>(scored.size()));
    // Shuffled first, so that moves of equal score are kept in random order: on an open
    // board many points score alike, and index order would keep only the top rows.
    shuffleUniform(scored.data(), static_cast<int>(scored.size()), ai._random);
    std::stable_sort(scored.begin(), scored.end(),
                     [](const ScoredMove& a, const ScoredMove& b) { return a.score > b.score; });
    scored.resize(kept);

    std::vector<_MctsCandidate> list(kept + 1);
    const double top = kept > 0 ? scored.front().score : 0.0;
    double weightSum = 0;
    for (int i = 0; i < kept; ++i) {
        list[i].move = scored[i].move;
        // A move scoring 2 below the top weighs exp(-1), about 0.37, against 1 for the top.
        // Subtracting the top keeps the exponents at or below zero, so exp cannot overflow.
        list[i].prior = std::exp((scored[i].score - top) * 0.5);
        weightSum += list[i].prior;
    }
    for (int i = 0; i < kept; ++i) {
        list[i].prior = weightSum > 0 ? list[i].prior / weightSum : 1.0 / kept;
    }
    // Added after the moves sum to 1, so the division below leaves the pass 0.02 / 1.02, about
    // 0.0196. With no move kept, it gets the whole prior of 1.
    list[kept].prior = kPassPrior;  // the pass, last
    double priorSum = 0;
    for (const _MctsCandidate& c : list) priorSum += c.prior;
    for (_MctsCandidate& c : list) c.prior /= priorSum;

    candidates = std::move(list);
    return *candidates;
}

// Picks the candidate with the highest mean plus prior bonus; the candidates must already be
// computed. The bonus grows with the node's visits and shrinks with the candidate's own: after 3
// visits in all the scale is 2.8, so a prior of 0.5 adds 1.4 if unvisited but 0.35 if it took all
// 3.
HeuristicAi::_MctsCandidate& HeuristicAi::_selectChild(_MctsNode& node) {
    std::vector<_MctsCandidate>& list = *node.candidates;
    int totalVisits = 0;
    for (const _MctsCandidate& c : list) totalVisits += c.visits;
    const double explorationScale = kExploration * std::sqrt(totalVisits + 1.0);
    _MctsCandidate* best = nullptr;
    double bestScore = 0;
    for (_MctsCandidate& c : list) {
        double q = 0;
        if (c.visits > 0) {
            const double mean = c.valueSum / c.visits;
            // Margins are kept from black's side at every depth, so white's view is the negated
            // mean and nothing is flipped on the way back up.
            q = node.toPlay == StoneColor::white ? -mean : mean;
        }
        const double score = q + c.prior * explorationScale / (c.visits + 1);
        if (!best || score > bestScore) {
            best = &c;
            bestScore = score;
        }
    }
    return *best;
}

HeuristicAi::_MctsNode& HeuristicAi::_expandChild(_MctsNode& node, _MctsCandidate& candidate) {
    const StoneColor next = opponentOf(node.toPlay);
    // A pass keeps the board and hands over the turn, but clears the ko point, so the retake is
    // open again.
    if (!candidate.move) {
        candidate.child = std::make_unique<_MctsNode>(
            _MctsNode{node.board, next, std::nullopt, std::nullopt});
    } else {
        MoveResult result = GoRules::applyMove(node.board, candidate.move->x, candidate.move->y,
                                               node.toPlay, node.koPoint);
        candidate.child = std::make_unique<_MctsNode>(
            _MctsNode{result.board, next, result.koPoint, std::nullopt});
    }
    return *candidate.child;
}

// Walks down existing children until it meets a candidate without one, adds that node and plays
// one random game from it. As the recursion unwinds, the same margin is added to each candidate on
// the path.
double HeuristicAi::_runMctsIteration(_MctsNode& node, int turnLimit, double komi) {
    node.ensureCandidatesComputed(*this);
    _MctsCandidate& candidate = _selectChild(node);
    double margin;
    if (!candidate.child) {
        const _MctsNode& child = _expandChild(node, candidate);
        margin = _randomPlayout(child.board, child.toPlay, turnLimit, komi);
    } else {
        margin = _runMctsIteration(*candidate.child, turnLimit, komi);
    }
    ++candidate.visits;
    candidate.valueSum += margin;
    return margin;
}

// Equal visit counts go to the earlier entry. If passes are barred but the list holds nothing
// else, the pass is returned all the same; the list must not be empty.
const HeuristicAi::_MctsCandidate& HeuristicAi::_mostVisited(
    const std::vector<_MctsCandidate>& candidates, bool passAllowed) {
    auto mostVisited = [&candidates](bool includePass) {
        const _MctsCandidate* best = nullptr;
        for (const _MctsCandidate& c : candidates) {
            if (!c.move && !includePass) continue;
            if (!best || c.visits > best->visits) best = &c;
        }
        return best;
    };
    const _MctsCandidate* chosen = mostVisited(passAllowed);
    return chosen ? *chosen : *mostVisited(true);
}

AiMove HeuristicAi::_chooseMoveMcts(const GoGame& game, StoneColor color) {
    const GoBoard& board = game.board();
    const FastBoard fast(board);
    bool anyLegal = false;
    for (int index = 0; index < fast.totalPoints() && !anyLegal; ++index) {
        anyLegal = fast.isLegal(index, color, game.koPoint());
    }
    if (!anyLegal) return kAiPass;
    // The opponent has passed and the position as it stands already wins: passing ends
    // the game, as a person would end it.
    if (game.consecutivePasses() > 0 && _passValue(board, color, game.komi()) > 0) return kAiPass;

    _MctsNode root{board, color, game.koPoint(), std::nullopt};
    const int turnLimit = _playoutTurnLimit(game.boardSize());
    for (int i = 0; i < _mctsIterations(); ++i) _runMctsIteration(root, turnLimit, game.komi());

    const std::vector<_MctsCandidate>& list = root.ensureCandidatesComputed(*this);
    // On 81 points, 16 empty (0.198) allow the search to answer with a pass and 17 (0.210) do not.
    const bool passAllowed = _emptyFraction(board) < kPassAllowedBelowEmptyFraction;
    const _MctsCandidate& chosen = _mostVisited(list, passAllowed);
    if (!chosen.move) return kAiPass;
    return AiMove{chosen.move->x, chosen.move->y};
}

}  // namespace kestrin
