#include "engine/search.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/patterns.h"
#include "engine/tactics.h"

namespace kestrin::engine {
namespace {

// A leaf is expanded once it has been visited this often: fewer nodes, same strength.
constexpr float kExpandVisits = 4;
// Beyond this many nodes the tree stops growing; playouts go on from its leaves.
constexpr std::int64_t kMaxNodes = 3'000'000;
// RAVE's weight falls to one half after about this many own visits.
constexpr float kRaveEquivalence = 3000;
constexpr float kExploration = 0.05f;
// Part of a playout's value that grows with the margin. With every move winning (or every
// move losing) the wins alone no longer tell moves apart and play drifts; this keeps the
// search after points without trading a win for them.
constexpr float kMarginWeight = 0.05f;

// What a playout ending at `score` (Black's margin) is worth to Black, from 0 to 1.
float blackValue(double score, int boardSize) {
    const float win = score > 0 ? 1.0f : score < 0 ? 0.0f : 0.5f;
    const float margin = 0.5f + 0.5f * static_cast<float>(std::tanh(score / boardSize));
    return (1 - kMarginWeight) * win + kMarginWeight * margin;
}

// Priors: (visits, wins) of virtual experience given to a move at expansion.
struct Prior {
    float visits = 0;
    float wins = 0;
    void add(float v, float w) {
        visits += v;
        wins += w;
    }
};

bool hasStoneNearby(const Board& board, Vertex v, int radius) {
    const int x0 = board.xOf(v), y0 = board.yOf(v);
    for (int y = std::max(0, y0 - radius); y <= std::min(board.size() - 1, y0 + radius); ++y) {
        for (int x = std::max(0, x0 - radius); x <= std::min(board.size() - 1, x0 + radius); ++x) {
            if (board.at(board.vertex(x, y)) != Cell::empty) return true;
        }
    }
    return false;
}

// Boards from this size on have room for a real opening: corners first, low lines avoided.
constexpr int kLargeBoard = 15;
// A corner counts as untouched while its 6×6 square holds no stone.
constexpr int kCornerSquare = 6;

// The 3-3, 3-4 and 4-4 points of a corner nobody has played in yet: on a large board these
// open the game; the playouts alone cannot tell them from any low move.
bool opensAnEmptyCorner(const Board& board, Vertex v) {
    const int n = board.size();
    const int x = board.xOf(v), y = board.yOf(v);
    const int fromEdgeX = std::min(x, n - 1 - x), fromEdgeY = std::min(y, n - 1 - y);
    if (fromEdgeX < 2 || fromEdgeX > 3 || fromEdgeY < 2 || fromEdgeY > 3) return false;
    const int x0 = x < n / 2 ? 0 : n - kCornerSquare;
    const int y0 = y < n / 2 ? 0 : n - kCornerSquare;
    for (int yy = y0; yy < y0 + kCornerSquare; ++yy) {
        for (int xx = x0; xx < x0 + kCornerSquare; ++xx) {
            if (board.at(board.vertex(xx, yy)) != Cell::empty) return false;
        }
    }
    return true;
}

Prior priorOf(const Board& board, Vertex v, Cell color) {
    Prior prior;
    prior.add(10, 5);  // even
    const Cell opponent = opponentCell(color);
    bool captures = false;
    Vertex inAtari = kPass;  // an own stone in atari next to v
    for (int d : board.directions()) {
        const Vertex n = v + d;
        if (board.at(n) == opponent && board.inAtari(n)) captures = true;
        if (board.at(n) == color && board.inAtari(n)) inAtari = n;
    }
    if (captures) prior.add(20, 20);
    if (inAtari != kPass && !captures) {
        // Running pays only when no ladder catches the chain.
        const int liberties = board.libertiesAfter(v, color, 3);
        if (liberties >= 3 || (liberties == 2 && !isCapturedInLadder(board, inAtari))) {
            prior.add(20, 20);
        } else {
            prior.add(20, 0);
        }
    }
    if (isLadderCapture(board, v, color)) prior.add(20, 19);
    if (isBadSelfAtari(board, v, color)) prior.add(20, 0);
    if (matchesLocalPattern(neighborhoodCode(board, v))) prior.add(10, 9);
    // Most good moves answer the last one locally.
    const Vertex last = board.lastMove();
    if (last != kPass && board.distance(v, last) <= 2) {
        prior.add(10, 8);
    }
    if (board.size() >= 9 && !hasStoneNearby(board, v, 2)) {
        const int line = std::min({board.xOf(v), board.yOf(v), board.size() - 1 - board.xOf(v),
                                   board.size() - 1 - board.yOf(v)});
        // On a large board a low move far from everything is slow; the playouts, which value
        // the edge's easy points, would otherwise open on the second line.
        const bool large = board.size() >= kLargeBoard;
        if (line == 0) {
            prior.add(large ? 40 : 20, 0);
        } else if (line == 1) {
            prior.add(large ? 40 : 10, 2);
        } else if (line <= 3) {
            prior.add(10, 8);
        }
    }
    if (board.size() >= kLargeBoard && opensAnEmptyCorner(board, v)) prior.add(40, 38);
    return prior;
}

}  // namespace

struct Search::Node {
    Vertex move = kPass;
    Cell color = Cell::empty;  // the colour that played `move`
    bool expanded = false;
    int childCount = 0;
    // Wins are counted for `color`; visits include pending ones (virtual loss).
    float visits = 0;
    float wins = 0;
    float raveVisits = 0;
    float raveWins = 0;
    float priorVisits = 0;
    float priorWins = 0;
    std::unique_ptr<Node[]> children;

    Node* selectChild() {
        const float logParent = std::log(visits + 1);
        Node* best = nullptr;
        float bestValue = -1;
        for (int i = 0; i < childCount; ++i) {
            Node& c = children[i];
            const float n = c.visits + c.priorVisits;
            float value = (c.wins + c.priorWins) / n;
            if (c.raveVisits > 0) {
                const float beta =
                    c.raveVisits / (c.raveVisits + n + c.raveVisits * n / kRaveEquivalence);
                value = (1 - beta) * value + beta * (c.raveWins / c.raveVisits);
            }
            value += kExploration * std::sqrt(logParent / n);
            if (value > bestValue) {
                bestValue = value;
                best = &c;
            }
        }
        return best;
    }
};

struct Search::Worker {
    explicit Worker(std::uint64_t seed) : random(seed) {}
    FastRandom random;
    FirstPlays firstPlays;
    std::vector<Node*> path;
};

Search::Search(double komi, int threads, std::uint64_t seed)
    : _komi(komi), _threads(std::max(1, threads)), _seed(seed), _rootBoard(1) {}

Search::~Search() = default;

void Search::setKomi(double komi) {
    if (komi != _komi) _root.reset();  // values learnt under another komi mislead
    _komi = komi;
}

void Search::setRoot(const Board& board, const std::optional<std::vector<Vertex>>& movesSince) {
    _reusedVisits = 0;
    if (!movesSince) _root.reset();
    if (_root && _rootBoard.size() == board.size()) {
        std::unique_ptr<Node> node = std::move(_root);
        Board walked = _rootBoard;
        for (Vertex move : *movesSince) {
            Node* next = nullptr;
            for (int i = 0; node && i < node->childCount; ++i) {
                Node& c = node->children[i];
                if (c.move == move && c.color == walked.toMove()) next = &c;
            }
            if (!next || (move != kPass && !walked.isLegal(move, walked.toMove()))) {
                node.reset();
                break;
            }
            walked.play(move, walked.toMove());
            node = std::make_unique<Node>(std::move(*next));
        }
        if (node && walked.samePosition(board)) {
            _root = std::move(node);
            _reusedVisits = static_cast<std::int64_t>(_root->visits);
        }
    }
    if (!_root) _root = std::make_unique<Node>();
    _rootBoard = board;
    // Count what was kept so the node cap stays meaningful.
    _nodeCount = 0;
    std::vector<const Node*> stack{_root.get()};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        ++_nodeCount;
        for (int i = 0; i < n->childCount; ++i) stack.push_back(&n->children[i]);
    }
}

void Search::_expand(Node& node, const Board& board) {
    const Cell color = board.toMove();
    std::vector<Vertex> moves;
    for (int i = 0; i < board.emptyCount(); ++i) {
        const Vertex v = board.emptyAt(i);
        if (board.isLegal(v, color) && !board.isEyeLike(v, color)) moves.push_back(v);
    }
    std::sort(moves.begin(), moves.end());  // independent of the empty list's order
    if (moves.empty()) moves.push_back(kPass);
    auto children = std::make_unique<Node[]>(moves.size());
    for (size_t i = 0; i < moves.size(); ++i) {
        Node& c = children[i];
        c.move = moves[i];
        c.color = color;
        const Prior prior = moves[i] == kPass ? Prior{10, 5} : priorOf(board, moves[i], color);
        c.priorVisits = prior.visits;
        c.priorWins = prior.wins;
        if (board.size() >= kLargeBoard) {
            // On a large board a point's AMAF value soon outweighs its own value and mostly
            // tells how often the playouts' random moves profit there; knowledge that only
            // seeded the own value would hardly steer the search.
            c.raveVisits = prior.visits;
            c.raveWins = prior.wins;
        }
    }
    node.children = std::move(children);
    node.childCount = static_cast<int>(moves.size());
    node.expanded = true;
    _nodeCount += node.childCount;
}

SearchResult Search::run(const SearchLimits& limits) {
    if (!_root) _root = std::make_unique<Node>();
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + limits.time;
    const int points = _rootBoard.size() * _rootBoard.size();
    _playouts = 0;
    _scoreSum = 0;
    _blackOwned.assign(points, 0);
    _whiteOwned.assign(points, 0);
    _stop = false;

    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < _threads; ++i) {
        workers.push_back(std::make_unique<Worker>(_seed * 0x9E3779B97F4A7C15ull + i + 1));
    }
    _seed += _threads;  // the next search draws other playouts
    std::vector<std::thread> helpers;
    for (int i = 1; i < _threads; ++i) {
        helpers.emplace_back([&, i] { _work(*workers[i], limits, deadline); });
    }
    _work(*workers[0], limits, deadline);
    for (std::thread& t : helpers) t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return _collect(seconds);
}

bool Search::_shouldStop(const SearchLimits& limits, std::chrono::steady_clock::time_point start,
                         std::chrono::steady_clock::time_point deadline) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return true;
    if (limits.maxPlayouts > 0 && _playouts >= limits.maxPlayouts) return true;
    // Stop early when the most visited move can no longer be overtaken at the current rate.
    if (_playouts < 256 || _playouts % 64 != 0 || !_root->expanded) return false;
    float first = 0, second = 0;
    for (int i = 0; i < _root->childCount; ++i) {
        const float v = _root->children[i].visits;
        if (v > first) {
            second = first;
            first = v;
        } else if (v > second) {
            second = v;
        }
    }
    const double elapsed = std::chrono::duration<double>(now - start).count();
    const double left = std::chrono::duration<double>(deadline - now).count();
    double remaining = _playouts / std::max(elapsed, 1e-6) * left;
    if (limits.maxPlayouts > 0) {
        remaining = std::min(remaining, static_cast<double>(limits.maxPlayouts - _playouts));
    }
    return first - second > remaining;
}

void Search::_work(Worker& worker, const SearchLimits& limits,
                   std::chrono::steady_clock::time_point deadline) {
    const auto start = std::chrono::steady_clock::now();
    const int maxMoves = 3 * _rootBoard.size() * _rootBoard.size();
    const int points = _rootBoard.size() * _rootBoard.size();
    for (;;) {
        Board board = _rootBoard;
        worker.firstPlays.color.fill(0);
        worker.path.clear();
        {
            std::lock_guard guard(_lock);
            if (_stop) return;
            Node* node = _root.get();
            node->visits += 1;
            worker.path.push_back(node);
            for (;;) {
                if (board.consecutivePasses() >= 2) break;
                if (!node->expanded) {
                    const bool grow = node == _root.get() || node->visits >= kExpandVisits;
                    if (!grow || _nodeCount >= kMaxNodes) break;
                    _expand(*node, board);
                }
                Node* child = node->selectChild();
                child->visits += 1;  // a loss until the playout reports
                const int depth = static_cast<int>(worker.path.size()) - 1;
                if (child->move != kPass && worker.firstPlays.color[child->move] == 0) {
                    worker.firstPlays.color[child->move] = static_cast<std::uint8_t>(child->color);
                    worker.firstPlays.index[child->move] = static_cast<std::int16_t>(depth);
                }
                board.play(child->move, child->color);
                worker.path.push_back(child);
                node = child;
            }
        }
        const int treeMoves = static_cast<int>(worker.path.size()) - 1;
        runPlayout(board, worker.random, maxMoves, &worker.firstPlays, treeMoves);
        const double score = playoutScore(board, _komi);
        const float blackWin = blackValue(score, _rootBoard.size());

        std::lock_guard guard(_lock);
        for (size_t d = 1; d < worker.path.size(); ++d) {
            Node* n = worker.path[d];
            n->wins += n->color == Cell::black ? blackWin : 1 - blackWin;
        }
        for (size_t d = 0; d < worker.path.size(); ++d) {
            Node* parent = worker.path[d];
            for (int i = 0; i < parent->childCount; ++i) {
                Node& c = parent->children[i];
                if (c.move == kPass || worker.firstPlays.color[c.move] != static_cast<std::uint8_t>(c.color) ||
                    worker.firstPlays.index[c.move] < static_cast<int>(d)) {
                    continue;
                }
                c.raveVisits += 1;
                c.raveWins += c.color == Cell::black ? blackWin : 1 - blackWin;
            }
        }
        for (int i = 0; i < points; ++i) {
            const Cell owner = playoutOwner(board, board.fromPointIndex(i));
            if (owner == Cell::black) ++_blackOwned[i];
            if (owner == Cell::white) ++_whiteOwned[i];
        }
        _scoreSum += score;
        ++_playouts;
        if (_shouldStop(limits, start, deadline)) _stop = true;
    }
}

SearchResult Search::_collect(double seconds) const {
    std::lock_guard guard(_lock);
    SearchResult result;
    result.playouts = _playouts;
    result.seconds = seconds;
    result.meanScore = _playouts > 0 ? _scoreSum / _playouts : 0;
    result.ownership.resize(_blackOwned.size());
    for (size_t i = 0; i < _blackOwned.size(); ++i) {
        result.ownership[i] =
            _playouts > 0 ? static_cast<float>(_blackOwned[i] - _whiteOwned[i]) / _playouts : 0;
    }
    for (int i = 0; i < _root->childCount; ++i) {
        const Node& c = _root->children[i];
        if (c.visits <= 0) continue;
        result.moves.push_back({c.move, static_cast<int>(c.visits), c.wins / c.visits});
    }
    std::stable_sort(result.moves.begin(), result.moves.end(),
                     [](const MoveStats& a, const MoveStats& b) { return a.visits > b.visits; });
    return result;
}

}  // namespace kestrin::engine
