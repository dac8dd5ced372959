#pragma once

#include <vector>

namespace kestrin {

// Maximum matching in a general (not bipartite) graph by Edmonds' blossom algorithm, on an
// adjacency matrix: O(V³) for a whole maximum matching, so a 40-player round costs
// microseconds where trying every way of pairing it would never finish.
//
// Vertices are 0..vertexCount-1. A vertex can leave the graph with its partner
// (`removePair`); the remaining vertices keep their matching.
class GeneralMatching {
public:
    explicit GeneralMatching(int vertexCount);

    int vertexCount() const { return static_cast<int>(_mate.size()); }
    void allowEdge(int u, int v);
    // Takes `v` out of the graph, unmatching its partner.
    void removeVertex(int v);
    bool isAllowed(int u, int v) const { return _adjacent[_cell(u, v)]; }

    // Grows the matching until no augmenting path is left; returns the number of matched pairs.
    int maximize();
    // Every vertex still in the graph is matched.
    bool isPerfect() const;
    // The partner of `v` in the current matching, or -1.
    int mate(int v) const { return _mate[v]; }

    // Whether pairing u with v (an allowed edge, both still in the graph) still leaves a perfect
    // matching of the other vertices, given that the current matching is perfect. Changes
    // nothing observable; the matching found is remembered for `removePair`.
    bool keepsPerfect(int u, int v);
    // Takes u and v out of the graph; their former partners are rematched with each other
    // through the matching `keepsPerfect` found, when it found one for this pair.
    void removePair(int u, int v);

private:
    std::size_t _cell(int u, int v) const { return static_cast<std::size_t>(u) * _mate.size() + v; }
    // An augmenting path from the unmatched vertex `root`, applied; false when there is none.
    bool _augmentFrom(int root);
    int _commonBase(int a, int b);
    void _markBlossom(int v, int base, int child);

    std::vector<char> _adjacent;
    std::vector<char> _inGraph;
    std::vector<int> _mate;
    // Search state of _augmentFrom.
    std::vector<int> _parent;
    std::vector<int> _base;
    std::vector<char> _reached;
    std::vector<char> _inBlossom;
    std::vector<char> _onPath;
    std::vector<int> _queue;
    // The matching remembered by keepsPerfect for the pair (_pendingU, _pendingV).
    std::vector<int> _pendingMate;
    int _pendingU = -1;
    int _pendingV = -1;
};

}  // namespace kestrin
