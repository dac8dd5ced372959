/*
 * Checks the matching on random graphs of at most twelve vertices against an exhaustive search.
 * One test compares the size of the maximum matching; the other starts from a perfect matching and
 * takes pairs out until no vertex is left, comparing each keepsPerfect answer with the search on
 * the remaining vertices. Both use bit masks, bit v standing for vertex v, and fixed seeds, so a
 * reported trial number can be replayed.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pairing/general_matching.h"

namespace kestrin {
namespace {

using Edges = std::vector<std::vector<char>>;

// The largest number of pairs among the vertices in `open` (a bit mask), by trying every way.
int bruteForceMaximum(const Edges& edges, unsigned open) {
    // Also keeps zero away from __builtin_ctz, whose result is undefined there.
    if (open == 0) return 0;
    const int v = __builtin_ctz(open);
    const unsigned rest = open & ~(1u << v);
    int best = bruteForceMaximum(edges, rest);  // v stays unmatched
    // Clearing the lowest set bit walks through v's possible partners. On the path 0-1-2, leaving
    // 0 out still pairs 1 with 2, and pairing 0 with 1 strands 2, so both ways give 1.
    for (unsigned others = rest; others != 0; others &= others - 1) {
        const int w = __builtin_ctz(others);
        if (edges[v][w]) best = std::max(best, 1 + bruteForceMaximum(edges, rest & ~(1u << w)));
    }
    return best;
}

Edges randomGraph(int n, double density, std::mt19937_64& random) {
    std::bernoulli_distribution edge(density);
    Edges edges(n, std::vector<char>(n, 0));
    for (int u = 0; u < n; ++u) {
        // One draw sets both directions, which keeps the matrix symmetric; the diagonal stays 0,
        // so no vertex is its own partner.
        for (int v = u + 1; v < n; ++v) edges[u][v] = edges[v][u] = edge(random);
    }
    return edges;
}

GeneralMatching matchingOf(const Edges& edges) {
    GeneralMatching matching(static_cast<int>(edges.size()));
    for (std::size_t u = 0; u < edges.size(); ++u) {
        for (std::size_t v = u + 1; v < edges.size(); ++v) {
            if (edges[u][v]) matching.allowEdge(static_cast<int>(u), static_cast<int>(v));
        }
    }
    return matching;
}

// Mates are mutual, matched pairs are edges, and vertices out of the graph are unmatched.
void expectConsistent(const GeneralMatching& matching, const Edges& edges, unsigned inGraph) {
    for (int v = 0; v < matching.vertexCount(); ++v) {
        const int mate = matching.mate(v);
        if (!(inGraph >> v & 1u)) {
            EXPECT_EQ(mate, -1) << v;
        } else if (mate != -1) {
            // This also catches a mate that has left the graph, since that vertex must report -1
            // on its own turn.
            EXPECT_EQ(matching.mate(mate), v);
            EXPECT_TRUE(edges[v][mate]) << v << "-" << mate;
        }
    }
}

TEST(GeneralMatching, MaximumEqualsTheBruteForceMaximum) {
    std::mt19937_64 random(7);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = 1 + trial % 12;
        // Sizes repeat every 12 trials and densities every 7, so each size meets each density from
        // 0.1 to 0.7.
        const Edges edges = randomGraph(n, 0.1 + 0.1 * (trial % 7), random);
        GeneralMatching matching = matchingOf(edges);
        const unsigned all = (1u << n) - 1;
        ASSERT_EQ(matching.maximize(), bruteForceMaximum(edges, all)) << "trial " << trial;
        expectConsistent(matching, edges, all);
        EXPECT_EQ(matching.isPerfect(), 2 * bruteForceMaximum(edges, all) == n);
    }
}

TEST(GeneralMatching, PairsRemovedOneByOneKeepTheRestPerfect) {
    std::mt19937_64 random(11);
    for (int trial = 0; trial < 1500; ++trial) {
        const int n = 2 + 2 * (trial % 6);
        const Edges edges = randomGraph(n, 0.3 + 0.1 * (trial % 5), random);
        GeneralMatching matching = matchingOf(edges);
        // Odd sizes are never drawn, and graphs without a perfect matching are skipped, because
        // the loop below relies on starting from one.
        if (!(matching.maximize() * 2 == n)) continue;
        unsigned open = (1u << n) - 1;
        while (open != 0) {
            const int u = __builtin_ctz(open);
            // Every edge of u is judged like the brute force judges what is left.
            int chosen = -1;
            for (int v = 0; v < n; ++v) {
                if (!(open >> v & 1u) || v == u || !edges[u][v]) continue;
                const unsigned rest = open & ~(1u << u) & ~(1u << v);
                // With the last pair taken out, rest is empty and 0 == 0 holds, so that pair
                // counts as keeping the matching perfect.
                const bool expected = 2 * bruteForceMaximum(edges, rest) == __builtin_popcount(rest);
                ASSERT_EQ(matching.keepsPerfect(u, v), expected) << "trial " << trial;
                expectConsistent(matching, edges, open);
                if (expected) chosen = v;
            }
            ASSERT_NE(chosen, -1) << "a perfect matching always leaves u a partner";
            // The loop may have queried other partners after chosen; asking again makes the
            // removal directly follow a query on the same pair.
            ASSERT_TRUE(matching.keepsPerfect(u, chosen));
            matching.removePair(u, chosen);
            open &= ~(1u << u) & ~(1u << chosen);
            expectConsistent(matching, edges, open);
            EXPECT_TRUE(matching.isPerfect());
        }
    }
}

}  // namespace
}  // namespace kestrin
