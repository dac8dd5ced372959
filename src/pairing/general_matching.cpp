/*
 * Grows a matching by searching from an unmatched vertex for an alternating path to another one
 * and flipping the pairs along it. maximize pairs greedily, then runs that search from the
 * vertices left over, while keepsPerfect runs it on a trial matching with two vertices taken out.
 * The search and its blossom helpers share scratch vectors, reset for each run. Changing the graph
 * drops the matching remembered for removePair.
 */
#include "general_matching.h"

#include <algorithm>
#include <numeric>

namespace kestrin {

GeneralMatching::GeneralMatching(int vertexCount)
    : _adjacent(static_cast<std::size_t>(vertexCount) * vertexCount, 0),
      _inGraph(vertexCount, 1),
      _mate(vertexCount, -1),
      _parent(vertexCount, -1),
      _base(vertexCount, 0),
      _reached(vertexCount, 0),
      _inBlossom(vertexCount, 0),
      _onPath(vertexCount, 0) {
    _queue.reserve(vertexCount);
}

void GeneralMatching::allowEdge(int u, int v) {
    if (u == v) return;
    _adjacent[_cell(u, v)] = 1;
    _adjacent[_cell(v, u)] = 1;
    _pendingU = _pendingV = -1;
}

void GeneralMatching::removeVertex(int v) {
    if (_mate[v] != -1) _mate[_mate[v]] = -1;
    _mate[v] = -1;
    _inGraph[v] = 0;
    _pendingU = _pendingV = -1;
}

int GeneralMatching::maximize() {
    const int n = vertexCount();
    // A greedy start leaves the blossom search only the hard part.
    for (int u = 0; u < n; ++u) {
        if (!_inGraph[u] || _mate[u] != -1) continue;
        for (int v = u + 1; v < n; ++v) {
            if (_inGraph[v] && _mate[v] == -1 && isAllowed(u, v)) {
                _mate[u] = v;
                _mate[v] = u;
                break;
            }
        }
    }
    // A vertex without an augmenting path never gains one later, so one pass suffices.
    for (int root = 0; root < n; ++root) {
        if (_inGraph[root] && _mate[root] == -1) _augmentFrom(root);
    }
    _pendingU = _pendingV = -1;
    int pairs = 0;
    for (int v = 0; v < n; ++v) pairs += _mate[v] > v ? 1 : 0;
    return pairs;
}

bool GeneralMatching::isPerfect() const {
    for (int v = 0; v < vertexCount(); ++v) {
        if (_inGraph[v] && _mate[v] == -1) return false;
    }
    return true;
}

bool GeneralMatching::keepsPerfect(int u, int v) {
    // The trial edits the real arrays so that _augmentFrom can run on them, and both are put back
    // before returning. With pairs 0-1 and 2-3, asking for 0 and 2 frees 1 and 3, and the answer
    // is whether an alternating path joins those two.
    const std::vector<int> saved = _mate;
    const int partnerOfU = _mate[u];
    const int partnerOfV = _mate[v];
    _mate[u] = _mate[v] = -1;
    _inGraph[u] = _inGraph[v] = 0;
    bool perfect = true;
    if (partnerOfU != v) {
        if (partnerOfU != -1) _mate[partnerOfU] = -1;
        if (partnerOfV != -1) _mate[partnerOfV] = -1;
        // The two former partners are the only unmatched vertices left, so a path from one
        // of them ends at the other.
        perfect = partnerOfU != -1 && partnerOfV != -1 && _augmentFrom(partnerOfU);
    }
    // A refused pair leaves an earlier remembered matching in place, which still holds because the
    // graph and _mate are restored below.
    if (perfect) {
        _pendingMate = _mate;
        _pendingU = u;
        _pendingV = v;
    }
    _mate = saved;
    _inGraph[u] = _inGraph[v] = 1;
    return perfect;
}

void GeneralMatching::removePair(int u, int v) {
    const bool pending = (_pendingU == u && _pendingV == v) || (_pendingU == v && _pendingV == u);
    // A successful keepsPerfect has just filled _pendingMate, so both conditions lead to the
    // matching for this very pair, in which u and v are already -1.
    if (pending || keepsPerfect(u, v)) {
        _mate = _pendingMate;
    } else {
        for (int w : {_mate[u], _mate[v]}) {
            if (w != -1) _mate[w] = -1;
        }
        _mate[u] = _mate[v] = -1;
    }
    _inGraph[u] = _inGraph[v] = 0;
    _pendingU = _pendingV = -1;
}

bool GeneralMatching::_augmentFrom(int root) {
    const int n = vertexCount();
    std::fill(_reached.begin(), _reached.end(), 0);
    std::fill(_parent.begin(), _parent.end(), -1);
    std::iota(_base.begin(), _base.end(), 0);
    _queue.clear();
    _reached[root] = 1;
    _queue.push_back(root);
    for (std::size_t head = 0; head < _queue.size(); ++head) {
        const int v = _queue[head];
        for (int to = 0; to < n; ++to) {
            if (!_inGraph[to] || !isAllowed(v, to)) continue;
            if (_base[v] == _base[to] || _mate[v] == to) continue;
            // An edge closes an odd cycle when `to` also lies at even distance from the root: it
            // is the root, or its partner already has a parent.
            const bool closesOddCycle = to == root || (_mate[to] != -1 && _parent[_mate[to]] != -1);
            if (closesOddCycle) {
                const int blossomBase = _commonBase(v, to);
                std::fill(_inBlossom.begin(), _inBlossom.end(), 0);
                _markBlossom(v, blossomBase, to);
                _markBlossom(to, blossomBase, v);
                // Shrinks the cycle to one base. Members so far reached only at odd distance now
                // count as even too, so their own edges must be searched.
                for (int i = 0; i < n; ++i) {
                    if (!_inBlossom[_base[i]]) continue;
                    _base[i] = blossomBase;
                    if (!_reached[i]) {
                        _reached[i] = 1;
                        _queue.push_back(i);
                    }
                }
            } else if (_parent[to] == -1) {
                _parent[to] = v;
                if (_mate[to] == -1) {
                    // Flip the path back to the root.
                    for (int w = to; w != -1;) {
                        // With 1-2 matched and the path 0, 1, 2, 3 from root 0, w is 3, then 1,
                        // leaving 2-3 and 0-1. `next` must be read before _mate[previous] is
                        // overwritten.
                        const int previous = _parent[w];
                        const int next = _mate[previous];
                        _mate[w] = previous;
                        _mate[previous] = w;
                        w = next;
                    }
                    return true;
                }
                _reached[_mate[to]] = 1;
                _queue.push_back(_mate[to]);
            }
        }
    }
    return false;
}

// Marks the bases from a up to the root, which is recognised by having no partner, then climbs
// from b to the first marked base.
int GeneralMatching::_commonBase(int a, int b) {
    std::fill(_onPath.begin(), _onPath.end(), 0);
    for (;;) {
        a = _base[a];
        _onPath[a] = 1;
        if (_mate[a] == -1) break;
        a = _parent[_mate[a]];
    }
    for (;;) {
        b = _base[b];
        if (_onPath[b]) return b;
        b = _parent[_mate[b]];
    }
}

// Redirects parents so that a later flip can go round the cycle the other way. With root 0, 1-2
// matched and edges 0-1 and 0-2, vertex 2 gets parent 0; if 1 then reaches a free 3, the flip
// gives 1-3 and 0-2.
void GeneralMatching::_markBlossom(int v, int base, int child) {
    while (_base[v] != base) {
        _inBlossom[_base[v]] = 1;
        _inBlossom[_base[_mate[v]]] = 1;
        _parent[v] = child;
        child = _mate[v];
        v = _parent[_mate[v]];
    }
}

}  // namespace kestrin
