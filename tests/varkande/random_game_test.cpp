#include <gtest/gtest.h>

#include <set>

#include "random_varkande_player.h"
#include "varkande/varkande_engine.h"

namespace kestrin {
namespace {

int cardsHeld(const VarkandeEngine& engine) {
    return static_cast<int>(engine.deck().size() + engine.discard().size() +
                            engine.handOf(StoneColor::black).size() +
                            engine.handOf(StoneColor::white).size()) +
           (engine.pendingCard() ? 1 : 0);
}

// Whole random games: every action either works or is refused with the variant's own error,
// and after each one the state document reads back to the same engine and no card is lost.
TEST(VarkandeRandomGames, EveryStateSurvivesTheDocumentAndKeepsTheCards) {
    std::set<JokerCardKind> resolvedKinds;
    int conversions = 0;
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        VarkandeEngine engine(GoGame(seed % 2 ? 9 : 7, 6.5), seed);
        testing::RandomVarkandePlayer player(seed);
        int checked = 0;
        player.playGame(engine, 400, [&](const VarkandeEngine& e) {
            const auto document = e.toJson();
            ASSERT_EQ(VarkandeEngine::fromJson(document).toJson(), document);
            ASSERT_EQ(cardsHeld(e), e.converted() ? 0 : 35);
            if (e.shapeInProgress()) {
                ASSERT_EQ(e.shapeInProgress()->card, e.pendingCard());
            }
            for (const JokerCard* card : e.discard()) resolvedKinds.insert(card->kind);
            ++checked;
        });
        conversions += engine.converted();
        EXPECT_TRUE(engine.isOver());
        EXPECT_GT(checked, 0);
    }
    EXPECT_EQ(resolvedKinds.size(), 11u) << "the games resolved every kind of card";
    EXPECT_GT(conversions, 0);
}

}  // namespace
}  // namespace kestrin
