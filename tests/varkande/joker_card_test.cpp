/*
 * Checks the joker deck against a hand-written copy and transformShape against worked coordinates.
 * The per-card comparison takes its expectations from kDeck, while kind totals and titles are
 * stated on their own, so a change to one card's kind or count has to be made in several places
 * here. Both id lookups are held against the deck: a known id yields the deck's own entry, an
 * unknown one throws or gives null depending on the function. The transform is tested first with
 * exact results for chosen angles, then with all eight symmetries of each deck shape.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "varkande/joker_card.h"
#include "varkande/varkande_error.h"

namespace kestrin {
namespace {

using K = JokerCardKind;
constexpr auto kNow = JokerCardTiming::playImmediately;
constexpr auto kWhenever = JokerCardTiming::playWhenever;

// One expected card. The two titles are left out because they depend on kind and count, and have
// their own test below.
struct DeckRow {
    const char* id;
    JokerCardKind kind;
    JokerCardTiming timing;
    // Number of stones or moves the card asks for; 0 for the shape cards, where the length of the
    // shape gives the number, and for kinds that take no number.
    int count;
    // Offsets as {x, y} from the top left of the shape's bounding box, so the smallest x and the
    // smallest y are both 0; empty for cards without a shape.
    std::vector<Point> shape;
};

// Row order matters, because the test compares by index. Shapes repeat on purpose of the data:
// vk01, vk03, vk19 and vk25 share one, as do vk15 and vk18, so a shape does not identify a card
// and only the id does.
const std::vector<DeckRow> kDeck = {
    {"vk01", K::shapeSelf, kNow, 0, {{0, 0}, {2, 0}, {1, 1}}},
    {"vk02", K::firstLineThree, kNow, 3, {}},
    {"vk03", K::shapeSelf, kNow, 0, {{0, 0}, {2, 0}, {1, 1}}},
    {"vk04", K::shapeSelf, kNow, 0, {{1, 0}, {0, 1}, {2, 1}}},
    {"vk05", K::shapeSelf, kNow, 0, {{0, 0}, {0, 1}, {0, 2}}},
    {"vk06", K::shapeSelf, kNow, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    {"vk07", K::shapeSelf, kNow, 0, {{2, 0}, {1, 1}, {0, 2}}},
    {"vk08", K::shapeSelf, kNow, 0, {{0, 0}, {0, 1}}},
    {"vk09", K::shapeSelf, kNow, 0, {{0, 0}, {0, 2}}},
    {"vk10", K::shapeSelf, kNow, 0, {{0, 0}, {2, 1}}},
    {"vk11", K::shapeSelf, kNow, 0, {{0, 0}, {1, 1}}},
    {"vk12", K::shapeSelf, kNow, 0, {{0, 0}, {1, 0}, {0, 1}}},
    {"vk13", K::shapeSelf, kNow, 0, {{1, 0}, {0, 1}}},
    {"vk14", K::shapeSelf, kNow, 0, {{0, 0}, {0, 1}, {1, 1}}},
    {"vk15", K::shapeSelf, kNow, 0, {{1, 0}, {0, 1}, {2, 1}, {1, 2}}},
    {"vk16", K::shapeSelf, kNow, 0, {{1, 0}, {2, 0}, {0, 1}, {1, 1}}},
    {"vk17", K::shapeSelf, kNow, 0, {{0, 0}, {1, 1}, {2, 2}}},
    {"vk18", K::shapeSelf, kNow, 0, {{1, 0}, {0, 1}, {2, 1}, {1, 2}}},
    {"vk19", K::shapeSelf, kNow, 0, {{0, 0}, {2, 0}, {1, 1}}},
    {"vk20", K::drawBonus, kNow, 0, {}},
    {"vk21", K::swapStones, kNow, 1, {}},
    {"vk22", K::swapStones, kNow, 2, {}},
    {"vk23", K::swapStones, kNow, 3, {}},
    {"vk24", K::blockLastMove, kWhenever, 0, {}},
    {"vk25", K::shapeOpponent, kNow, 0, {{0, 0}, {2, 0}, {1, 1}}},
    {"vk26", K::shapeOpponent, kNow, 0, {{0, 0}, {1, 1}}},
    {"vk27", K::shapeOpponent, kNow, 0, {{0, 0}, {0, 2}}},
    {"vk28", K::shapeOpponent, kNow, 0, {{0, 0}, {0, 2}}},
    {"vk29", K::sacrificeStones, kNow, 3, {}},
    {"vk30", K::captureStones, kNow, 2, {}},
    {"vk31", K::sacrificeStones, kNow, 2, {}},
    {"vk32", K::freePlacement, kWhenever, 3, {}},
    {"vk33", K::freePlacement, kWhenever, 2, {}},
    {"vk34", K::skipTurn, kNow, 0, {}},
    {"vk35", K::illegalMovesAllowed, kWhenever, 2, {}},
};

TEST(JokerDeck, HoldsThe35CardsInTheirDeclaredOrder) {
    const auto& deck = jokerDeck();
    // A fatal check, since the loop indexes kDeck with the deck's own size and would run past the
    // end if the deck were longer.
    ASSERT_EQ(deck.size(), kDeck.size());
    for (size_t i = 0; i < deck.size(); ++i) {
        SCOPED_TRACE(kDeck[i].id);
        EXPECT_EQ(deck[i].id, kDeck[i].id);
        EXPECT_EQ(deck[i].kind, kDeck[i].kind);
        EXPECT_EQ(deck[i].timing, kDeck[i].timing);
        EXPECT_EQ(deck[i].count, kDeck[i].count);
        EXPECT_EQ(deck[i].shape, kDeck[i].shape);
        // Compares addresses, not values: the lookup must return a reference into the deck itself.
        // An equal copy would fail here.
        EXPECT_EQ(&jokerCardById(kDeck[i].id), &deck[i]);
    }
}

TEST(JokerDeck, KindCountsAndTimings) {
    std::map<JokerCardKind, int> kinds;
    int whenever = 0;
    for (const JokerCard& card : jokerDeck()) {
        ++kinds[card.kind];
        // The comparison adds 1 or 0. The four hits are vk24, vk32, vk33 and vk35.
        whenever += card.timing == kWhenever;
    }
    // Comparing whole maps also catches a kind that should not be there, not just a wrong total.
    // The numbers add up to 35, the size of the deck.
    EXPECT_EQ(kinds, (std::map<JokerCardKind, int>{
                         {K::shapeSelf, 18}, {K::firstLineThree, 1}, {K::shapeOpponent, 4},
                         {K::swapStones, 3}, {K::captureStones, 1}, {K::sacrificeStones, 2},
                         {K::freePlacement, 2}, {K::drawBonus, 1}, {K::skipTurn, 1},
                         {K::blockLastMove, 1}, {K::illegalMovesAllowed, 1}}));
    EXPECT_EQ(whenever, 4);
}

TEST(JokerDeck, TitlesFollowKindAndCount) {
    struct TitleRow {
        const char* id;
        const char* tr;
        const char* en;
    };
    // One row for each pair of kind and count in the deck, 15 in all. Swapping needs three rows
    // because the wording changes with the number: one stone takes the singular "stone", two and
    // three take "stones".
    const std::vector<TitleRow> titles = {
        {"vk01", "Bu şekli oyna", "Play this shape"},
        {"vk02", "Birinci sıraya 3 taş oyna", "Play 3 moves on the first line"},
        {"vk25", "Bu şekli rakibin taşlarıyla oyna", "Play this shape with opponent's stones"},
        {"vk21", "Rakibin 1 taşını kaldır, yerine kendi taşını koy",
         "Take out opponent's 1 stone and replace with yours"},
        {"vk22", "Rakibin 2 taşını kaldır, yerine kendi taşlarını koy",
         "Take out opponent's 2 stones and replace with yours"},
        {"vk23", "Rakibin 3 taşını kaldır, yerine kendi taşlarını koy",
         "Take out opponent's 3 stones and replace with yours"},
        {"vk30", "Rakibin 2 taşını esir al", "Take 2 of opponent's stones as captures"},
        {"vk31", "Dilediğin 2 taşını kaldır, rakibe esir ver",
         "Take out 2 of your stones, give them as captures"},
        {"vk29", "Dilediğin 3 taşını kaldır, rakibe esir ver",
         "Take out 3 of your stones, give them as captures"},
        {"vk33", "Dilediğin yere 2 taş oyna", "Play two moves wherever you want"},
        {"vk32", "Dilediğin yere 3 taş oyna", "Play three moves wherever you want"},
        {"vk20", "Tahtaya bir taş koy ve kart çek", "Play one move and draw another card"},
        {"vk34", "Bu turu atla", "Sorry, skip a turn"},
        {"vk24", "Rakibin son hamlesini iptal et", "Block the opponent's last move"},
        {"vk35", "Rakibin taşlarıyla 2 hamle yap, yasak hamle olmasın",
         "Play two moves with opponent's stones (illegal moves allowed)"},
    };
    for (const TitleRow& row : titles) {
        const JokerCard& card = jokerCardById(row.id);
        EXPECT_EQ(card.titleTr, row.tr) << row.id;
        EXPECT_EQ(card.titleEn, row.en) << row.id;
    }
    // Cards of one kind and count share their titles.
    std::map<std::pair<JokerCardKind, int>, std::string> byKind;
    for (const JokerCard& card : jokerDeck()) {
        // emplace leaves an existing entry alone, so the first card of a pair sets the title and
        // each later one is compared with it. For instance vk03 to vk19 are all measured against
        // vk01.
        const auto [it, inserted] = byKind.emplace(std::pair{card.kind, card.count}, card.titleTr);
        EXPECT_EQ(it->second, card.titleTr) << card.id;
    }
}

TEST(JokerDeck, LookupByIdRejectsUnknownIds) {
    const JokerCard& last = jokerCardById("vk35");
    EXPECT_EQ(last.kind, K::illegalMovesAllowed);
    EXPECT_EQ(last.count, 2);
    // The neighbours of the valid range, then the empty string, wrong case, a missing digit and a
    // trailing space: an id has to match exactly, with no trimming or case folding.
    for (const char* id : {"vk00", "vk36", "", "VK01", "vk1", "vk01 "}) {
        EXPECT_THROW(jokerCardById(id), VarkandeIllegalActionException) << id;
        EXPECT_EQ(findJokerCard(id), nullptr) << id;
    }
}

// The result is compared as a vector, so expected[i] must be the image of shape[i]; the same
// points in another order would fail.
struct TransformCase {
    std::vector<Point> shape;
    bool mirror;
    // Clockwise or not is fixed by the first row: 90 sends (x, y) to (y, -x) before the shift back
    // to 0. Values outside 0 to 359 wrap, so 450 and -270 both act as 90.
    int degrees;
    std::vector<Point> expected;
};

TEST(TransformShape, Table) {
    // First row traced: (0,0), (2,0), (1,1) turn into (0,0), (0,-2), (1,-1), and adding 2 to y
    // gives (0,2), (0,0), (1,1). The mirrored 90 row fixes the order of steps. Mirroring {0,0},
    // {2,1} first gives {2,0}, {0,1}, and the turn then gives {0,0}, {1,2}; turning first would
    // give {1,2}, {0,0}.
    const std::vector<TransformCase> cases = {
        {{{0, 0}, {2, 0}, {1, 1}}, false, 90, {{0, 2}, {0, 0}, {1, 1}}},
        {{{0, 0}, {2, 0}, {1, 1}}, false, 0, {{0, 0}, {2, 0}, {1, 1}}},
        {{{0, 0}, {2, 0}, {1, 1}}, false, 180, {{2, 1}, {0, 1}, {1, 0}}},
        {{{0, 0}, {2, 0}, {1, 1}}, false, 270, {{1, 0}, {1, 2}, {0, 1}}},
        {{{0, 0}, {0, 1}}, true, 0, {{0, 0}, {0, 1}}},
        {{{0, 0}, {2, 1}}, true, 0, {{2, 0}, {0, 1}}},
        {{{0, 0}, {2, 1}}, true, 90, {{0, 0}, {1, 2}}},
        {{{0, 0}, {2, 0}, {1, 1}}, false, 360, {{0, 0}, {2, 0}, {1, 1}}},
        {{{0, 0}, {2, 0}, {1, 1}}, false, 450, {{0, 2}, {0, 0}, {1, 1}}},
        {{{0, 0}, {2, 0}, {1, 1}}, false, -270, {{0, 2}, {0, 0}, {1, 1}}},
        {{}, true, 90, {}},
    };
    for (const TransformCase& c : cases) {
        EXPECT_EQ(transformShape(c.shape, c.mirror, c.degrees), c.expected)
            << c.mirror << " " << c.degrees;
    }
}

TEST(TransformShape, EverySymmetryOfEveryDeckShapeIsTheSameShape) {
    // Pairwise distances survive every symmetry; the result starts at 0 in both axes.
    for (const JokerCard& card : jokerDeck()) {
        // Two mirror states times four quarter turns make the eight symmetries of the square grid.
        for (bool mirror : {false, true}) {
            for (int degrees = 0; degrees < 360; degrees += 90) {
                const auto turned = transformShape(card.shape, mirror, degrees);
                ASSERT_EQ(turned.size(), card.shape.size());
                // Cards without a shape must give an empty result, which the size check has just
                // confirmed; turned[0] below would not exist for them.
                if (turned.empty()) continue;
                int minX = turned[0].x, minY = turned[0].y;
                for (size_t i = 0; i < turned.size(); ++i) {
                    minX = std::min(minX, turned[i].x);
                    minY = std::min(minY, turned[i].y);
                    for (size_t j = 0; j < turned.size(); ++j) {
                        // Squared distance stays in integers, so equality is exact. The points
                        // {0,0} and {2,1} are 5 apart, and after a quarter turn {0,2} and {1,0}
                        // are again 5 apart.
                        const auto d = [](Point a, Point b) {
                            return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
                        };
                        // Pairs are matched by index, so this also relies on the transform keeping
                        // the order of the points.
                        EXPECT_EQ(d(turned[i], turned[j]), d(card.shape[i], card.shape[j]));
                    }
                }
                EXPECT_EQ(minX, 0);
                EXPECT_EQ(minY, 0);
            }
        }
    }
}

}  // namespace
}  // namespace kestrin
