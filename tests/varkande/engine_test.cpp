#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "support/board_diagram.h"
#include "varkande/varkande_engine.h"
#include "varkande_setup.h"

namespace kestrin {
namespace {

using testing::diagramOf;
using testing::engineFor;
using testing::idsOf;
using testing::VarkandeSetup;

const char* const kResolveFirst = "Önce elindeki/çekilen kartı çözmelisin.";
const char* const kNoSuitableCard = "Bu işlem için bekleyen uygun bir kart yok.";
const char* const kDeckFinished = "Deste bitti — artık sadece normal Go hamlesi oynanabilir.";
const char* const kNothingSuits =
    "Şu an tahtanın durumuna uygun çekilebilecek kart yok — normal hamle oyna.";
const char* const kSuicide =
    "Bu dizilim kendi grubunu nefessiz bırakıyor (intihar) — burada oynanamaz.";
const char* const kShapeMismatch =
    "Yerleştirdiğin taşlar karttaki şekle uymuyor — Temizle'ye basıp tekrar dene.";

// The refusal's message; fails the test when `action` does not throw it.
std::string refusalOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const VarkandeIllegalActionException& e) {
        EXPECT_STREQ(e.what(), e.message().c_str()) << "shown as it is";
        return e.message();
    }
    ADD_FAILURE() << "no refusal";
    return {};
}

const std::vector<std::string> kEmpty5 = {".....", ".....", ".....", ".....", "....."};

VarkandeEngine drawn(VarkandeSetup setup) {
    VarkandeEngine engine = engineFor(setup);
    engine.drawCard();
    return engine;
}

TEST(VarkandeEngine, ANewEngineShufflesTheWholeDeck) {
    const VarkandeEngine engine(GoGame(13, 6.5), 5);
    std::multiset<std::string> ids;
    for (const JokerCard* card : engine.deck()) ids.insert(card->id);
    std::multiset<std::string> expected;
    for (const JokerCard& card : jokerDeck()) expected.insert(card.id);
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(engine.discard().empty());
    EXPECT_TRUE(engine.handOf(StoneColor::black).empty());
    EXPECT_TRUE(engine.handOf(StoneColor::white).empty());
    EXPECT_FALSE(engine.deckExhausted());
    EXPECT_FALSE(engine.converted());
    EXPECT_EQ(engine.pendingCard(), nullptr);
    EXPECT_FALSE(engine.shapeInProgress().has_value());
    EXPECT_FALSE(engine.blockSnapshot().has_value());

    EXPECT_EQ(idsOf(VarkandeEngine(GoGame(9, 6.5), 5).deck()), idsOf(engine.deck()));
    EXPECT_NE(idsOf(VarkandeEngine(GoGame(9, 6.5), 6).deck()), idsOf(engine.deck()));
    // Two unseeded shuffles agree once in 35! runs.
    EXPECT_NE(idsOf(VarkandeEngine(GoGame(9, 6.5)).deck()), idsOf(VarkandeEngine(GoGame(9, 6.5)).deck()));
}


// ---- playability: the first card in deck order that suits the board is drawn ----

struct PlayabilityCase {
    const char* card;
    std::vector<std::string> board;
    bool playable;
};

TEST(VarkandeEngine, DrawingSkipsCardsThatDoNotSuitTheBoard) {
    const std::vector<std::string> full = {"BW", "WB"};
    const std::vector<PlayabilityCase> cases = {
        {"vk01", {"...", "...", "..."}, true},
        {"vk01", {"..", ".."}, false},  // three columns needed
        {"vk06", {"...", ".B.", "..."}, false},
        {"vk06", {"...", "..B", "..."}, true},
        {"vk05", {"B..", ".B.", "..B"}, false},  // no free line of three in any direction
        {"vk05", {"B..", "...", "..B"}, true},
        {"vk25", full, false},
        {"vk02", {"BBB", "B.W", "..B"}, false},  // two empty edge points
        {"vk02", {"BB.", "B.W", "..B"}, true},
        {"vk21", {"BB.", "...", "..."}, false},  // White has no stone
        {"vk21", {"BW.", "...", "..."}, true},
        {"vk23", {"WW.", "...", "..."}, false},
        {"vk30", {"W..", "...", "..."}, false},
        {"vk30", {"W.W", "...", "..."}, true},
        {"vk29", {"BB.", "...", "..."}, false},
        {"vk29", {"BBB", "...", "..."}, true},
        {"vk31", {"BBW", "WWW", "WWW"}, true},
        {"vk32", {"BBW", "WWW", "W.."}, false},
        {"vk33", {"BBW", "WWW", "W.."}, true},
        {"vk35", {"BBW", "WWW", "WW."}, false},
        {"vk20", full, false},
        {"vk20", {"BW", "W."}, true},
        {"vk34", full, true},
        {"vk24", full, true},
    };
    for (const PlayabilityCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.card << " " << c.board[0]);
        VarkandeSetup setup;
        setup.board = c.board;
        // Skipping a turn is always possible; a block card stands in when it is the one tested.
        const std::string always = std::string(c.card) == "vk34" ? "vk24" : "vk34";
        setup.deck = {c.card, always};
        VarkandeEngine engine = engineFor(setup);
        const JokerCard& card = engine.drawCard();
        EXPECT_EQ(card.id, c.playable ? c.card : always);
        EXPECT_EQ(idsOf(engine.deck()), std::vector<std::string>{c.playable ? always : c.card})
            << "the cards before the drawn one keep their place";
        EXPECT_EQ(engine.pendingCard(), &card);
        EXPECT_EQ(engine.game().currentPlayer(), StoneColor::black) << "drawing keeps the turn";
    }
}

TEST(VarkandeEngine, PlayabilityIsJudgedForTheSideToMove) {
    VarkandeSetup setup;
    setup.board = {"BB.", "...", "..."};
    setup.deck = {"vk31", "vk30", "vk34"};
    setup.toMove = StoneColor::white;
    // White has no stone to sacrifice, but two black stones to capture.
    EXPECT_EQ(engineFor(setup).drawCard().id, "vk30");
}

// ---- drawing refusals ----

TEST(VarkandeEngine, DrawingWithAPendingCardIsRefused) {
    VarkandeEngine engine = drawn({.deck = {"vk34", "vk20"}});
    EXPECT_EQ(refusalOf([&] { engine.drawCard(); }), kResolveFirst);
    EXPECT_EQ(engine.deck().size(), 1u);
}

TEST(VarkandeEngine, DrawingTheLastCardClosesTheDeckAtOnce) {
    VarkandeEngine engine = drawn({.deck = {"vk34"}});
    EXPECT_TRUE(engine.deckExhausted());
    engine.resolveSkipTurn();
    EXPECT_EQ(refusalOf([&] { engine.drawCard(); }), kDeckFinished);
}

TEST(VarkandeEngine, ADeckWithoutASuitableCardClosesForGood) {
    VarkandeSetup setup;
    setup.board = {"B..", "...", "..."};
    setup.deck = {"vk30", "vk21"};  // White has no stones
    VarkandeEngine engine = engineFor(setup);
    EXPECT_EQ(refusalOf([&] { engine.drawCard(); }), kNothingSuits);
    EXPECT_TRUE(engine.deckExhausted());
    EXPECT_EQ(engine.deck().size(), 2u);
    EXPECT_EQ(engine.pendingCard(), nullptr);
    EXPECT_FALSE(engine.blockSnapshot().has_value());

    engine.playNormalStone(1, 1);
    engine.playNormalStone(2, 2);  // White now has a stone
    EXPECT_EQ(refusalOf([&] { engine.drawCard(); }), kDeckFinished);
}

TEST(VarkandeEngine, DrawingFromAnEmptyDeckMarksItExhausted) {
    VarkandeEngine engine = engineFor({});
    EXPECT_FALSE(engine.deckExhausted());
    EXPECT_EQ(refusalOf([&] { engine.drawCard(); }), kDeckFinished);
    EXPECT_TRUE(engine.deckExhausted());
}

// ---- resolving each kind ----

struct ResolutionCase {
    const char* name;
    VarkandeSetup setup;
    std::function<void(VarkandeEngine&)> resolve;
    std::vector<std::string> boardAfter;
    PrisonerCounts prisoners;
    StoneColor nextToMove;
};

TEST(VarkandeEngine, EveryKindResolvesAndPassesTheTurnAsItShould) {
    const std::vector<ResolutionCase> cases = {
        {"skipTurn", {.board = kEmpty5, .deck = {"vk34"}},
         [](VarkandeEngine& e) { e.resolveSkipTurn(); }, kEmpty5, {}, StoneColor::white},
        {"drawBonus keeps the turn", {.board = kEmpty5, .deck = {"vk20"}},
         [](VarkandeEngine& e) { e.resolveDrawBonusMove(2, 2); },
         {".....", ".....", "..B..", ".....", "....."}, {}, StoneColor::black},
        {"freePlacement captures", {.board = {"W....", "B....", ".....", ".....", "....."}, .deck = {"vk33"}},
         [](VarkandeEngine& e) { e.resolveFreePlacement({{1, 0}, {4, 4}}); },
         {".B...", "B....", ".....", ".....", "....B"}, {1, 0}, StoneColor::white},
        {"illegalMovesAllowed lays lifeless opponent stones",
         {.board = {".B...", "B....", ".....", ".....", "....."}, .deck = {"vk35"}},
         [](VarkandeEngine& e) { e.resolveIllegalMoves({{0, 0}, {4, 4}}); },
         {"WB...", "B....", ".....", ".....", "....W"}, {}, StoneColor::white},
        {"illegalMovesAllowed: the opponent takes the prisoners",
         {.board = {"B....", ".....", ".....", ".....", "....."}, .deck = {"vk35"}},
         [](VarkandeEngine& e) { e.resolveIllegalMoves({{1, 0}, {0, 1}}); },
         {".W...", "W....", ".....", ".....", "....."}, {0, 1}, StoneColor::white},
        {"firstLineThree", {.board = kEmpty5, .deck = {"vk02"}},
         [](VarkandeEngine& e) { e.resolveFirstLineThree({{0, 0}, {4, 2}, {2, 4}}); },
         {"B....", ".....", "....B", ".....", "..B.."}, {}, StoneColor::white},
        {"sacrificeStones", {.board = {"BB...", "B....", ".....", ".....", "....W"}, .deck = {"vk31"}},
         [](VarkandeEngine& e) { e.resolveSacrificeStones({0, 5}); },
         {".B...", ".....", ".....", ".....", "....W"}, {0, 2}, StoneColor::white},
        {"captureStones", {.board = {"WW...", "B....", ".....", ".....", "....W"}, .deck = {"vk30"}},
         [](VarkandeEngine& e) { e.resolveCaptureStones({1, 24}); },
         {"W....", "B....", ".....", ".....", "....."}, {2, 0}, StoneColor::white},
        {"swapStones never capture", {.board = {"BB...", "W....", ".....", ".....", "....."},
                                      .toMove = StoneColor::white, .deck = {"vk21"}},
         [](VarkandeEngine& e) { e.resolveSwapStones({1}); },
         {"BW...", "W....", ".....", ".....", "....."}, {}, StoneColor::black},
        {"shapeSelf", {.board = kEmpty5, .deck = {"vk11"}},
         [](VarkandeEngine& e) {
             e.placeShapeStone(1, 1);
             e.placeShapeStone(2, 2);
             e.confirmShapePlacement();
         },
         {".....", ".B...", "..B..", ".....", "....."}, {}, StoneColor::white},
        {"shapeOpponent lays the opponent's colour", {.board = kEmpty5, .deck = {"vk26"}},
         [](VarkandeEngine& e) {
             e.placeShapeStone(3, 4);
             e.placeShapeStone(4, 3);
             e.confirmShapePlacement();
         },
         {".....", ".....", ".....", "....W", "...W."}, {}, StoneColor::white},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.name);
        VarkandeEngine engine = drawn(c.setup);
        const JokerCard* card = engine.pendingCard();
        ASSERT_NE(card, nullptr);
        c.resolve(engine);
        EXPECT_EQ(diagramOf(engine.game().board()), c.boardAfter);
        EXPECT_EQ(engine.game().captures(StoneColor::black), c.prisoners.black);
        EXPECT_EQ(engine.game().captures(StoneColor::white), c.prisoners.white);
        EXPECT_EQ(engine.game().currentPlayer(), c.nextToMove);
        EXPECT_EQ(engine.pendingCard(), nullptr);
        EXPECT_EQ(engine.discard(), std::vector<const JokerCard*>{card});
        EXPECT_FALSE(engine.shapeInProgress().has_value());
    }
}

TEST(VarkandeEngine, CardStonesLeaveTheMoveListAndTheKoPointAlone) {
    VarkandeEngine engine = engineFor(
        {.board = {".BW..", "BW.W.", ".BW..", ".....", "....."}, .deck = {"vk33"}});
    engine.playNormalStone(2, 1);  // takes the ko
    ASSERT_EQ(engine.game().koPoint(), 6);
    engine.drawCard();
    engine.resolveFreePlacement({{4, 4}, {0, 4}});
    EXPECT_EQ(engine.game().koPoint(), 6);
    EXPECT_EQ(engine.game().moves().size(), 1u);
    EXPECT_EQ(engine.game().board().at(4, 4), StoneColor::white);
}

// ---- refusals: each one leaves the engine as it was ----

struct RefusalCase {
    const char* name;
    VarkandeSetup setup;
    bool drawFirst;
    std::function<void(VarkandeEngine&)> action;
    std::string message;
};

TEST(VarkandeEngine, RefusalsCarryTheirMessageAndChangeNothing) {
    const std::vector<std::string> mixed = {"BW...", "WB...", ".....", ".....", "....."};
    const std::vector<RefusalCase> cases = {
        {"normal stone with a pending card", {.deck = {"vk34"}}, true,
         [](VarkandeEngine& e) { e.playNormalStone(4, 4); }, kResolveFirst},
        {"pass with a pending card", {.deck = {"vk34"}}, true,
         [](VarkandeEngine& e) { e.pass(); }, kResolveFirst},
        {"held card with a pending card", {.deck = {"vk34"}, .handBlack = {"vk32"}}, true,
         [](VarkandeEngine& e) { e.startPlayingHeldCard("vk32"); }, kResolveFirst},
        {"resolve without a card", {}, false, [](VarkandeEngine& e) { e.resolveSkipTurn(); },
         kNoSuitableCard},
        {"resolve the wrong kind", {.deck = {"vk34"}}, true,
         [](VarkandeEngine& e) { e.resolveFreePlacement({{0, 0}, {1, 1}}); }, kNoSuitableCard},
        {"block with a skip pending", {.deck = {"vk34"}}, true,
         [](VarkandeEngine& e) { e.resolveBlockLastMove(); }, kNoSuitableCard},
        {"sacrifice with a capture pending", {.board = mixed, .deck = {"vk30"}}, true,
         [](VarkandeEngine& e) { e.resolveSacrificeStones({0, 6}); }, kNoSuitableCard},
        {"bonus move without its card", {.deck = {"vk34"}}, true,
         [](VarkandeEngine& e) { e.resolveDrawBonusMove(4, 4); },
         "Bekleyen bir bonus çekiliş kartı yok."},
        {"shape stone without a shape card", {.deck = {"vk34"}}, true,
         [](VarkandeEngine& e) { e.placeShapeStone(4, 4); }, kNoSuitableCard},
        {"confirm without a shape", {.deck = {"vk11"}}, true,
         [](VarkandeEngine& e) { e.confirmShapePlacement(); },
         "Önce kartın gerektirdiği kadar taş yerleştirmelisin."},
        {"first line with two points", {.deck = {"vk02"}}, true,
         [](VarkandeEngine& e) { e.resolveFirstLineThree({{0, 0}, {1, 0}}); },
         "3 nokta seçilmeli (seçilen: 2)."},
        {"free placement with three points", {.deck = {"vk33"}}, true,
         [](VarkandeEngine& e) { e.resolveFreePlacement({{0, 0}, {1, 0}, {2, 0}}); },
         "2 nokta seçilmeli (seçilen: 3)."},
        {"first line off the edge", {.deck = {"vk02"}}, true,
         [](VarkandeEngine& e) { e.resolveFirstLineThree({{0, 0}, {1, 1}, {8, 8}}); },
         "Bütün noktalar tahtanın kenar çizgisinde olmalı."},
        {"placement off the board", {.deck = {"vk33"}}, true,
         [](VarkandeEngine& e) { e.resolveFreePlacement({{0, 0}, {9, 0}}); },
         "Tahta dışı nokta: (9,0)"},
        {"placement off the board, negative", {.deck = {"vk35"}}, true,
         [](VarkandeEngine& e) { e.resolveIllegalMoves({{-1, 3}, {0, 0}}); },
         "Tahta dışı nokta: (-1,3)"},
        {"placement on a stone", {.board = mixed, .deck = {"vk33"}}, true,
         [](VarkandeEngine& e) { e.resolveFreePlacement({{4, 4}, {1, 1}}); }, "Nokta dolu: (1,1)"},
        {"the same point twice", {.deck = {"vk33"}}, true,
         [](VarkandeEngine& e) { e.resolveFreePlacement({{3, 3}, {3, 3}}); },
         "Aynı nokta iki kez seçilemez: (3,3)"},
        {"placement into an own eye",
         {.board = {".W.......", "W........", ".........", ".........", ".........", ".........",
                    ".........", ".........", "........."},
          .deck = {"vk33"}},
         true, [](VarkandeEngine& e) { e.resolveFreePlacement({{0, 0}, {5, 5}}); }, kSuicide},
        {"sacrifice an opponent stone", {.board = mixed, .deck = {"vk31"}}, true,
         [](VarkandeEngine& e) { e.resolveSacrificeStones({0, 1}); },
         "Seçilen noktalardan biri kendi taşın değil."},
        {"sacrifice off the board", {.board = mixed, .deck = {"vk31"}}, true,
         [](VarkandeEngine& e) { e.resolveSacrificeStones({0, 25}); },
         "Seçilen noktalardan biri kendi taşın değil."},
        {"sacrifice one stone twice", {.board = mixed, .deck = {"vk31"}}, true,
         [](VarkandeEngine& e) { e.resolveSacrificeStones({6, 6}); },
         "Aynı nokta iki kez seçilemez: (1,1)"},
        {"capture an own stone", {.board = mixed, .deck = {"vk30"}}, true,
         [](VarkandeEngine& e) { e.resolveCaptureStones({1, 0}); },
         "Seçilen noktalardan biri rakip taşı değil."},
        {"capture an empty point", {.board = mixed, .deck = {"vk30"}}, true,
         [](VarkandeEngine& e) { e.resolveCaptureStones({1, 24}); },
         "Seçilen noktalardan biri rakip taşı değil."},
        {"swap an own stone", {.board = mixed, .deck = {"vk21"}}, true,
         [](VarkandeEngine& e) { e.resolveSwapStones({0}); },
         "Seçilen noktalardan biri rakip taşı değil."},
        {"keep an immediate card", {.deck = {"vk34"}}, true,
         [](VarkandeEngine& e) { e.keepPendingCardInHand(); },
         "Elde tutulabilecek bekleyen bir kart yok."},
        {"keep without a card", {}, false, [](VarkandeEngine& e) { e.keepPendingCardInHand(); },
         "Elde tutulabilecek bekleyen bir kart yok."},
        {"play a card from the opponent's hand", {.handWhite = {"vk32"}}, false,
         [](VarkandeEngine& e) { e.startPlayingHeldCard("vk32"); }, "Bu kart elinde değil."},
        {"play an unknown card", {.handBlack = {"vk32"}}, false,
         [](VarkandeEngine& e) { e.startPlayingHeldCard("vk99"); }, "Bu kart elinde değil."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        VarkandeEngine engine = engineFor(c.setup);
        if (c.drawFirst) engine.drawCard();
        const auto before = engine.toJson();
        EXPECT_EQ(refusalOf([&] { c.action(engine); }), c.message);
        EXPECT_EQ(engine.toJson(), before);
    }
}

TEST(VarkandeEngine, ABlockWithoutASnapshotStaysPending) {
    VarkandeEngine engine = engineFor({.handBlack = {"vk24"}});
    engine.startPlayingHeldCard("vk24");
    EXPECT_FALSE(engine.blockSnapshot().has_value()) << "taking up a block card takes no snapshot";
    EXPECT_EQ(refusalOf([&] { engine.resolveBlockLastMove(); }), "İptal edilecek bir önceki hamle yok.");
    ASSERT_NE(engine.pendingCard(), nullptr);
    EXPECT_EQ(engine.pendingCard()->id, "vk24");
    EXPECT_EQ(engine.game().currentPlayer(), StoneColor::black);
}

// ---- keeping and playing held cards ----

TEST(VarkandeEngine, AKeptCardGoesToTheHandAndIsPlayedLater) {
    VarkandeEngine engine = drawn({.deck = {"vk32"}});
    engine.keepPendingCardInHand();
    EXPECT_EQ(idsOf(engine.handOf(StoneColor::black)), std::vector<std::string>{"vk32"});
    EXPECT_EQ(engine.pendingCard(), nullptr);
    EXPECT_EQ(engine.game().currentPlayer(), StoneColor::white);

    engine.playNormalStone(4, 4);
    engine.startPlayingHeldCard("vk32");
    EXPECT_TRUE(engine.handOf(StoneColor::black).empty());
    EXPECT_EQ(engine.pendingCard()->id, "vk32");
    ASSERT_TRUE(engine.blockSnapshot().has_value());
    EXPECT_EQ(engine.blockSnapshot()->board, engine.game().board()) << "taken when the card was taken up";
    engine.resolveFreePlacement({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(engine.game().currentPlayer(), StoneColor::white);
    EXPECT_EQ(idsOf(engine.discard()), std::vector<std::string>{"vk32"});
}

// ---- blocking the last action ----

TEST(VarkandeEngine, ABlockFromTheHandCancelsTheOpponentsNormalMove) {
    VarkandeEngine engine = engineFor({.board = {"W....", ".....", ".....", ".....", "....."},
                                       .toMove = StoneColor::black,
                                       .handWhite = {"vk24"}});
    engine.playNormalStone(0, 1);
    engine.playNormalStone(3, 3);  // White
    const GoBoard beforeCapture = engine.game().board();
    engine.playNormalStone(1, 0);  // Black captures the corner stone
    ASSERT_EQ(engine.game().captures(StoneColor::black), 1);

    engine.startPlayingHeldCard("vk24");
    engine.resolveBlockLastMove();
    EXPECT_EQ(engine.game().board(), beforeCapture);
    EXPECT_EQ(engine.game().captures(StoneColor::black), 0);
    EXPECT_EQ(engine.game().currentPlayer(), StoneColor::black) << "the cancelled side moves again";
    EXPECT_FALSE(engine.blockSnapshot().has_value());
    EXPECT_EQ(idsOf(engine.discard()), std::vector<std::string>{"vk24"});
    EXPECT_EQ(engine.game().moves().size(), 3u) << "the move list is not rolled back";
}

TEST(VarkandeEngine, ABlockCancelsACardActionWithItsDraw) {
    VarkandeEngine engine = engineFor({.deck = {"vk33"}, .handWhite = {"vk24"}});
    const GoBoard start = engine.game().board();
    engine.drawCard();
    engine.resolveFreePlacement({{0, 0}, {1, 1}});
    engine.startPlayingHeldCard("vk24");
    engine.resolveBlockLastMove();
    EXPECT_EQ(engine.game().board(), start);
    EXPECT_EQ(engine.game().currentPlayer(), StoneColor::black);
    EXPECT_EQ(idsOf(engine.discard()), (std::vector<std::string>{"vk33", "vk24"}));
}

TEST(VarkandeEngine, ABlockDrawnAndPlayedAtOnceCancelsOnlyTheDraw) {
    VarkandeEngine engine = engineFor({.deck = {"vk24"}});
    engine.playNormalStone(4, 4);
    const GoBoard afterMove = engine.game().board();
    engine.drawCard();  // White
    engine.resolveBlockLastMove();
    EXPECT_EQ(engine.game().board(), afterMove);
    EXPECT_EQ(engine.game().currentPlayer(), StoneColor::white);
}

// ---- shapes ----

TEST(VarkandeEngine, EveryShapeCardMatchesInAllEightSymmetries) {
    for (const JokerCard& card : jokerDeck()) {
        if (!card.isShape()) continue;
        for (bool mirror : {false, true}) {
            for (int degrees = 0; degrees < 360; degrees += 90) {
                SCOPED_TRACE(::testing::Message() << card.id << " " << mirror << " " << degrees);
                VarkandeEngine engine = drawn({.deck = {card.id}});
                for (const Point& p : transformShape(card.shape, mirror, degrees)) {
                    engine.placeShapeStone(p.x + 3, p.y + 2);
                }
                EXPECT_EQ(engine.shapeRequiredCount(), static_cast<int>(card.shape.size()));
                engine.confirmShapePlacement();
                EXPECT_EQ(engine.pendingCard(), nullptr);
                EXPECT_EQ(engine.game().currentPlayer(), StoneColor::white);
                EXPECT_EQ(engine.shapeRequiredCount(), 0);
            }
        }
    }
}

TEST(VarkandeEngine, ADiagonalPairMatchesInEitherDirection) {
    for (const auto& stones : {std::vector<Point>{{4, 4}, {5, 5}}, std::vector<Point>{{4, 5}, {5, 4}}}) {
        VarkandeEngine engine = drawn({.deck = {"vk11"}});
        for (const Point& p : stones) engine.placeShapeStone(p.x, p.y);
        EXPECT_NO_THROW(engine.confirmShapePlacement());
    }
}

TEST(VarkandeEngine, AWrongShapeStaysOnTheBoardUntilCleared) {
    VarkandeEngine engine = drawn({.board = {".W.......", ".B.......", ".........", ".........",
                                             ".........", ".........", ".........", ".........",
                                             "........."},
                                   .deck = {"vk11"}});
    const GoBoard start = engine.game().board();
    engine.placeShapeStone(0, 0);
    engine.placeShapeStone(2, 0);  // captures the white stone at once
    EXPECT_EQ(engine.game().board().at(1, 0), StoneColor::empty);
    EXPECT_EQ(engine.game().captures(StoneColor::black), 1);
    EXPECT_EQ(refusalOf([&] { engine.placeShapeStone(5, 5); }),
              "Bu kart için gereken taş sayısına zaten ulaştın — Onayla'ya bas.");
    EXPECT_EQ(refusalOf([&] { engine.confirmShapePlacement(); }), kShapeMismatch);
    EXPECT_EQ(engine.game().board().at(0, 0), StoneColor::black);
    EXPECT_EQ(engine.pendingCard()->id, "vk11");

    engine.clearShapeInProgress();
    EXPECT_EQ(engine.game().board(), start);
    EXPECT_EQ(engine.game().captures(StoneColor::black), 0);
    EXPECT_FALSE(engine.shapeInProgress().has_value());
    EXPECT_EQ(engine.pendingCard()->id, "vk11") << "the card stays pending";
    engine.placeShapeStone(6, 6);
    EXPECT_EQ(engine.shapeInProgress()->startBoard, start) << "starts over";
    engine.placeShapeStone(7, 7);
    engine.confirmShapePlacement();
    EXPECT_EQ(engine.game().currentPlayer(), StoneColor::white);
}

TEST(VarkandeEngine, ShapeStoneRefusals) {
    VarkandeEngine engine = drawn({.board = {".W.......", "W........", ".........", ".........",
                                             ".........", ".........", ".........", ".........",
                                             "........."},
                                   .deck = {"vk01"}});
    EXPECT_EQ(engine.shapeRequiredCount(), 0);
    EXPECT_EQ(refusalOf([&] { engine.placeShapeStone(0, 0); }), kSuicide);
    ASSERT_TRUE(engine.shapeInProgress().has_value()) << "the first call started the shape";
    EXPECT_TRUE(engine.shapeInProgress()->placedPoints.empty());
    EXPECT_EQ(engine.shapeRequiredCount(), 3);
    engine.placeShapeStone(4, 4);
    EXPECT_EQ(refusalOf([&] { engine.placeShapeStone(4, 4); }), "Bu noktaya zaten taş koydun.");
    EXPECT_EQ(refusalOf([&] { engine.placeShapeStone(1, 0); }), "Nokta dolu: (1,0)");
    EXPECT_EQ(refusalOf([&] { engine.confirmShapePlacement(); }),
              "Önce kartın gerektirdiği kadar taş yerleştirmelisin.");
    EXPECT_EQ(engine.shapeInProgress()->placedPoints, (std::vector<Point>{{4, 4}}));
}

TEST(VarkandeEngine, ClearingWithoutAShapeDoesNothing) {
    VarkandeEngine engine = drawn({.deck = {"vk11"}});
    const auto before = engine.toJson();
    engine.clearShapeInProgress();
    EXPECT_EQ(engine.toJson(), before);
}

// ---- passes and the end of the game ----

struct PassCase {
    const char* name;
    VarkandeSetup setup;
    std::function<void(VarkandeEngine&)> whiteAction;
};

TEST(VarkandeEngine, TwoPassesEndTheGameAcrossCardActions) {
    const std::vector<PassCase> cases = {
        {"free placement", {.deck = {"vk33"}},
         [](VarkandeEngine& e) {
             e.drawCard();
             e.resolveFreePlacement({{0, 0}, {1, 1}});
         }},
        {"skip", {.deck = {"vk34"}},
         [](VarkandeEngine& e) {
             e.drawCard();
             e.resolveSkipTurn();
         }},
        {"shape", {.deck = {"vk08"}},
         [](VarkandeEngine& e) {
             e.drawCard();
             e.placeShapeStone(2, 2);
             e.placeShapeStone(2, 3);
             e.confirmShapePlacement();
         }},
        {"keeping a card", {.deck = {"vk35"}},
         [](VarkandeEngine& e) {
             e.drawCard();
             e.keepPendingCardInHand();
         }},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        VarkandeEngine engine = engineFor(c.setup);
        engine.pass();
        c.whiteAction(engine);
        ASSERT_EQ(engine.game().currentPlayer(), StoneColor::black);
        EXPECT_FALSE(engine.isOver());
        engine.pass();
        EXPECT_TRUE(engine.isOver());
        EXPECT_EQ(engine.game().endReason(), GameEndReason::twoPasses);
    }
}

TEST(VarkandeEngine, AFinishedGameAcceptsNoCardAction) {
    VarkandeEngine engine = engineFor({.deck = {"vk34", "vk33"}, .handBlack = {"vk32"}});
    engine.drawCard();
    engine.resign();  // allowed with a pending card
    ASSERT_TRUE(engine.isOver());
    EXPECT_EQ(engine.game().winner(), StoneColor::white);
    const auto before = engine.toJson();
    const std::string ended = "Oyun bitti, kart işlemi yapılamaz.";
    EXPECT_EQ(refusalOf([&] { engine.resolveSkipTurn(); }), ended);
    EXPECT_EQ(refusalOf([&] { engine.drawCard(); }), ended);
    EXPECT_EQ(refusalOf([&] { engine.placeShapeStone(0, 0); }), ended);
    EXPECT_EQ(refusalOf([&] { engine.clearShapeInProgress(); }), ended);
    engine.requestConvertToNormal(StoneColor::black);
    engine.requestConvertToNormal(StoneColor::white);
    engine.resign();
    EXPECT_EQ(engine.toJson(), before);
    EXPECT_FALSE(engine.game().canPlay(4, 4));
}

// ---- back to plain Go ----

TEST(VarkandeEngine, BothRequestsConvertTheGameToPlainGo) {
    VarkandeEngine engine = drawn({.deck = {"vk11", "vk34"}, .handWhite = {"vk32"}, .discard = {"vk20"}});
    engine.placeShapeStone(0, 0);
    engine.requestConvertToNormal(StoneColor::white);
    engine.requestConvertToNormal(StoneColor::white);
    EXPECT_EQ(engine.convertRequests(), std::vector<StoneColor>{StoneColor::white});
    engine.cancelConvertRequest(StoneColor::white);
    EXPECT_TRUE(engine.convertRequests().empty());
    engine.requestConvertToNormal(StoneColor::white);
    EXPECT_FALSE(engine.converted());
    engine.requestConvertToNormal(StoneColor::black);

    EXPECT_TRUE(engine.converted());
    EXPECT_TRUE(engine.convertRequests().empty());
    EXPECT_TRUE(engine.deck().empty());
    EXPECT_TRUE(engine.discard().empty());
    EXPECT_TRUE(engine.handOf(StoneColor::white).empty());
    EXPECT_EQ(engine.pendingCard(), nullptr);
    EXPECT_FALSE(engine.shapeInProgress().has_value());
    EXPECT_TRUE(engine.deckExhausted());
    EXPECT_EQ(engine.game().board().at(0, 0), StoneColor::black) << "laid stones stay";
    EXPECT_EQ(refusalOf([&] { engine.drawCard(); }), kDeckFinished);

    engine.requestConvertToNormal(StoneColor::black);
    engine.cancelConvertRequest(StoneColor::black);
    EXPECT_TRUE(engine.converted());
    EXPECT_TRUE(engine.convertRequests().empty());
    engine.playNormalStone(4, 4);
    EXPECT_EQ(engine.game().board().at(4, 4), StoneColor::black);
}

}  // namespace
}  // namespace kestrin
