/*
 * Checks the JSON state document of a VarkandeEngine: what toJson writes, what fromJson and
 * restoreFrom accept, and which message a bad document gets. Round trips compare the whole
 * document and then single getters, because a value the writer left out would be absent from both
 * documents alike. fromJson builds a new engine with board and cards, while restoreFrom replaces
 * the card state of an engine whose board stays. Rejections come from damaging a valid document in
 * one way per case, and a refused restore must leave the engine as it was.
 */
#include <gtest/gtest.h>

#include <functional>

#include "varkande/varkande_engine.h"
#include "varkande_setup.h"

namespace kestrin {
namespace {

using Json = nlohmann::ordered_json;
using testing::documentFor;
using testing::engineFor;
using testing::idsOf;
using testing::VarkandeSetup;

// ordered_json keeps keys in the order they were inserted, so the returned list shows the order in
// which the writer emitted them.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// The message of the rejection; fails the test when the document is accepted.
std::string rejectionOf(const Json& document) {
    try {
        // The engine is discarded, as only the refusal matters. An exception of another type is
        // not caught here and fails the test by itself.
        VarkandeEngine::fromJson(document);
    } catch (const VarkandeIllegalActionException& e) {
        return e.message();
    }
    // Records the failure without stopping, so the remaining cases of the table still run.
    ADD_FAILURE() << "accepted: " << document.dump();
    return {};
}

TEST(VarkandeStateDocument, ANewGameWritesEveryKeyInOrder) {
    const Json document = VarkandeEngine(GoGame(13, 6.5), 1).toJson();
    // The vector comparison is strict about order as well as names, so adding, dropping or moving
    // a key in the writer has to be repeated here.
    EXPECT_EQ(keysOf(document),
              (std::vector<std::string>{"boardSize", "komi", "cells", "currentPlayer",
                                        "capturesBlack", "capturesWhite", "koPoint", "endReason",
                                        "winner", "finalMargin", "deck", "discard", "handBlack",
                                        "handWhite", "deckExhausted", "pendingCard", "converted",
                                        "convertRequests", "shape", "consecutivePasses",
                                        "blockSnapshot"}));
    EXPECT_EQ(document["boardSize"], 13);
    EXPECT_EQ(document["komi"], 6.5);
    // One number per point, 13 * 13 = 169. Colours are stored as 0 for empty, 1 for black and 2
    // for white, which is also why the side to move below is 1.
    EXPECT_EQ(document["cells"], Json(std::vector<int>(169, 0)));
    EXPECT_EQ(document["currentPlayer"], 1);
    EXPECT_EQ(document["capturesBlack"], 0);
    EXPECT_EQ(document["capturesWhite"], 0);
    // An absent value is written as null instead of leaving its key out; the same goes for the
    // winner, margin, pending card, shape and snapshot.
    EXPECT_TRUE(document["koPoint"].is_null());
    EXPECT_EQ(document["endReason"], 0);
    EXPECT_TRUE(document["winner"].is_null());
    EXPECT_TRUE(document["finalMargin"].is_null());
    EXPECT_EQ(document["deck"].size(), 35u);
    EXPECT_EQ(document["discard"], Json::array());
    EXPECT_EQ(document["handBlack"], Json::array());
    EXPECT_EQ(document["handWhite"], Json::array());
    EXPECT_EQ(document["deckExhausted"], false);
    EXPECT_TRUE(document["pendingCard"].is_null());
    EXPECT_EQ(document["converted"], false);
    EXPECT_EQ(document["convertRequests"], Json::array());
    EXPECT_TRUE(document["shape"].is_null());
    EXPECT_EQ(document["consecutivePasses"], 0);
    EXPECT_TRUE(document["blockSnapshot"].is_null());
}

// Missing optional keys stand for the state of a fresh game: no prisoners, no passes, nothing
// pending and no request to convert.
TEST(VarkandeStateDocument, OptionalKeysDefaultWhenMissing) {
    const VarkandeEngine engine = engineFor({.deck = {"vk01"}});
    EXPECT_FALSE(engine.deckExhausted());
    EXPECT_FALSE(engine.converted());
    EXPECT_TRUE(engine.convertRequests().empty());
    EXPECT_EQ(engine.game().captures(StoneColor::black), 0);
    EXPECT_EQ(engine.game().captures(StoneColor::white), 0);
    EXPECT_FALSE(engine.isOver());
    EXPECT_EQ(engine.game().consecutivePasses(), 0);
    EXPECT_FALSE(engine.blockSnapshot().has_value());
    EXPECT_EQ(engine.pendingCard(), nullptr);
    // The document has no key for past moves, so a game set up from one starts with an empty move
    // list.
    EXPECT_TRUE(engine.game().moves().empty());
}

// JSON writers may turn 1 into 1.0, so a real without a fraction counts as an integer. One with a
// fraction is refused, as the colour 1.5 and board size 3.5 cases further down show.
TEST(VarkandeStateDocument, WholeNumbersWrittenAsRealsAreRead) {
    Json document = documentFor({.board = {"...", "...", "..."}});
    document["cells"][0] = 1.0;
    // On a 3x3 board index 8 is the last cell, the point (2, 2).
    document["cells"][8] = 2.0;
    document["currentPlayer"] = 2.0;
    const VarkandeEngine engine = VarkandeEngine::fromJson(document);
    EXPECT_EQ(engine.game().board().at(0, 0), StoneColor::black);
    EXPECT_EQ(engine.game().board().at(2, 2), StoneColor::white);
    EXPECT_EQ(engine.game().currentPlayer(), StoneColor::white);
}

// A game with something in every part of the document.
VarkandeEngine busyEngine() {
    // Black's move at (2, 1) takes the white stone at (1, 1), whose other three neighbours are
    // black already. The black stone is then surrounded by White except at (1, 1), which makes
    // that point the ko.
    VarkandeEngine engine = engineFor({.board = {".BW..", "BW.W.", ".BW..", ".....", "....."},
                                       .deck = {"vk33", "vk01", "vk34", "vk30"},
                                       .handWhite = {"vk24"},
                                       .discard = {"vk20"}});
    engine.playNormalStone(2, 1);  // Black takes the ko
    // Cards leave the deck from the front, so this draws vk33, a card that may be kept.
    engine.drawCard();             // White
    // Keeping the card ends White's turn, which is why the pass that follows is Black's. vk33 goes
    // behind vk24 in White's hand.
    engine.keepPendingCardInHand();
    engine.pass();  // Black
    // Only one side asks, so the request stays open and the game goes on with its cards.
    engine.requestConvertToNormal(StoneColor::white);
    engine.drawCard();  // White draws the shape card
    // One stone of the three that vk01 needs, which leaves the shape half laid and the card
    // pending.
    engine.placeShapeStone(4, 4);
    return engine;
}

TEST(VarkandeStateDocument, WritingAndReadingKeepsTheWholeState) {
    const VarkandeEngine original = busyEngine();
    const Json document = original.toJson();
    const VarkandeEngine copy = VarkandeEngine::fromJson(document);
    // Covers everything that gets written. The getters below catch what this cannot: a part of the
    // state that the writer skips, or that reader and writer treat wrongly in the same way.
    EXPECT_EQ(copy.toJson(), document);

    EXPECT_EQ(copy.game().board(), original.game().board());
    EXPECT_EQ(copy.game().currentPlayer(), StoneColor::white);
    EXPECT_EQ(copy.game().captures(StoneColor::black), 1);
    EXPECT_EQ(copy.game().koPoint(), std::nullopt) << "the pass cleared it";
    // Black's pass still counts after White drew vk01 and laid a stone, since neither of these
    // resets the number.
    EXPECT_EQ(copy.game().consecutivePasses(), 1);
    EXPECT_EQ(idsOf(copy.deck()), (std::vector<std::string>{"vk34", "vk30"}));
    EXPECT_EQ(idsOf(copy.discard()), std::vector<std::string>{"vk20"});
    EXPECT_EQ(idsOf(copy.handOf(StoneColor::white)), (std::vector<std::string>{"vk24", "vk33"}));
    EXPECT_EQ(copy.pendingCard()->id, "vk01");
    EXPECT_EQ(copy.convertRequests(), std::vector<StoneColor>{StoneColor::white});
    // Fatal, because the next two lines dereference the optional.
    ASSERT_TRUE(copy.blockSnapshot().has_value());
    EXPECT_EQ(copy.blockSnapshot()->board, original.blockSnapshot()->board);
    EXPECT_EQ(copy.blockSnapshot()->player, StoneColor::white);
}

TEST(VarkandeStateDocument, AHalfLaidShapeSurvivesTheRoundTrip) {
    const VarkandeEngine original = busyEngine();
    const Json document = original.toJson();
    // The colour is 2 because White drew the card and shapeSelf uses the mover's own stones.
    // Points are written as [x, y] pairs, unlike cells, which are a flat list.
    EXPECT_EQ(document["shape"]["cardId"], "vk01");
    EXPECT_EQ(document["shape"]["color"], 2);
    EXPECT_EQ(document["shape"]["placedPoints"], Json::parse("[[4,4]]"));

    VarkandeEngine copy = VarkandeEngine::fromJson(document);
    ASSERT_TRUE(copy.shapeInProgress().has_value());
    // The laid stone is on the rebuilt board as well as in placedPoints, so the two must stay in
    // step.
    EXPECT_EQ(copy.game().board().at(4, 4), StoneColor::white);
    EXPECT_EQ(copy.shapeInProgress()->placedPoints, (std::vector<Point>{{4, 4}}));
    EXPECT_EQ(copy.shapeRequiredCount(), 3);

    // A copy of the engine, so that finishing the shape here leaves the other engine half way for
    // the clearing test below.
    VarkandeEngine finishing = copy;
    // Together with (4, 4) these stones form vk01 turned by 180 degrees. Taking away the smallest
    // x and y, 2 and 3, leaves (2,1), (0,1), (1,0), the result that the transform table gives for
    // that turn.
    finishing.placeShapeStone(2, 4);
    finishing.placeShapeStone(3, 3);
    // Confirming resolves the card and hands the move to Black; laying the last stone does not do
    // so by itself.
    finishing.confirmShapePlacement();
    EXPECT_EQ(finishing.game().currentPlayer(), StoneColor::black);

    copy.clearShapeInProgress();
    // Clearing goes back to the board from before the first shape stone, which the rebuilt engine
    // can only know from the document's startCells. The card stays pending, so the shape can be
    // tried again.
    EXPECT_EQ(copy.game().board(), original.shapeInProgress()->startBoard);
    EXPECT_EQ(copy.game().board().at(4, 4), StoneColor::empty);
    EXPECT_EQ(copy.pendingCard()->id, "vk01");
}

TEST(VarkandeStateDocument, TwoPassesEndTheGameAcrossARebuild) {
    VarkandeEngine engine = engineFor({});
    engine.pass();
    // With no move list in the document, the first pass survives only as consecutivePasses = 1. If
    // that were lost, the second pass would count as the first and the game would go on.
    VarkandeEngine rebuilt = VarkandeEngine::fromJson(engine.toJson());
    rebuilt.pass();
    EXPECT_EQ(rebuilt.game().endReason(), GameEndReason::twoPasses);
}

TEST(VarkandeStateDocument, APendingBlockCancelsTheRightActionAcrossARebuild) {
    VarkandeEngine engine = engineFor({.handWhite = {"vk24"}});
    // Taken before Black's stone, as this is the position that blocking must bring back.
    const GoBoard start = engine.game().board();
    engine.playNormalStone(3, 3);
    VarkandeEngine rebuilt = VarkandeEngine::fromJson(engine.toJson());
    rebuilt.startPlayingHeldCard("vk24");
    // Blocking undoes Black's stone and gives the move back to Black, who then plays again. Both
    // parts come from the snapshot carried in the document.
    rebuilt.resolveBlockLastMove();
    EXPECT_EQ(rebuilt.game().board(), start);
    EXPECT_EQ(rebuilt.game().currentPlayer(), StoneColor::black);

    // A document from a writer that does not carry the snapshot has nothing to cancel.
    Json older = engine.toJson();
    older.erase("blockSnapshot");
    older.erase("consecutivePasses");
    VarkandeEngine fromOlder = VarkandeEngine::fromJson(older);
    fromOlder.startPlayingHeldCard("vk24");
    // Only resolving fails. Reading the older document and starting the held card both work, so a
    // missing snapshot is not a fault of the document.
    EXPECT_THROW(fromOlder.resolveBlockLastMove(), VarkandeIllegalActionException);
}

TEST(VarkandeStateDocument, AFinishedGameKeepsItsResult) {
    VarkandeEngine engine = engineFor({.board = {"B..", "...", "..."}});
    engine.pass();
    engine.pass();
    const Json document = engine.toJson();
    EXPECT_EQ(document["endReason"], 1);
    EXPECT_EQ(document["winner"], 1);
    // The single black stone owns the whole 3x3 board, 9 points, and White has the komi of 6.5,
    // which leaves 2.5. Halves are exact in binary, so equality can be tested directly.
    EXPECT_EQ(document["finalMargin"], 9 - 6.5);
    const VarkandeEngine copy = VarkandeEngine::fromJson(document);
    EXPECT_TRUE(copy.isOver());
    EXPECT_EQ(copy.game().winner(), StoneColor::black);
    EXPECT_EQ(copy.game().margin(), 2.5);
    EXPECT_EQ(copy.game().statusText(), engine.game().statusText());
    EXPECT_EQ(copy.toJson(), document);
}

TEST(VarkandeStateDocument, RestoreFromOverwritesOnlyTheCardState) {
    VarkandeEngine engine = engineFor({.deck = {"vk01", "vk02"}});
    engine.playNormalStone(2, 2);
    const GoBoard board = engine.game().board();
    // The document names other cards and has its own board, so the checks below can tell which
    // side each value came from.
    Json document = documentFor({.deck = {"vk05"}, .handBlack = {"vk32"}});
    document["convertRequests"] = {1};
    engine.restoreFrom(document);
    EXPECT_EQ(engine.game().board(), board);
    // White is to move because Black's stone was played on this engine; the document's side to
    // move is not taken over.
    EXPECT_EQ(engine.game().currentPlayer(), StoneColor::white);
    EXPECT_EQ(idsOf(engine.deck()), std::vector<std::string>{"vk05"});
    EXPECT_EQ(idsOf(engine.handOf(StoneColor::black)), std::vector<std::string>{"vk32"});
    EXPECT_EQ(engine.convertRequests(), std::vector<StoneColor>{StoneColor::black});
    // The snapshot counts as card state: the stone at (2, 2) had left one, and a document without
    // a snapshot removes it.
    EXPECT_FALSE(engine.blockSnapshot().has_value());
}

// One way to damage a document. spoil changes a valid document in place, and message is the full
// text expected, prefix included.
struct RejectionCase {
    const char* name;
    std::function<void(Json&)> spoil;
    std::string message;
};

TEST(VarkandeStateDocument, BadDocumentsAreRejectedWithAClearMessage) {
    const std::string bad = "Geçersiz oyun durumu: ";
    // The numbers in the messages follow from the 3x3 document made in the loop below: 9 cells
    // wanted, 8 after one is erased, ko index 0 to 8 and coordinates 0 to 2. The cell count is
    // derived from boardSize, so setting that to 4 asks for 16. The value 1e300 has no fraction
    // but fits no int, and must get the ordinary range message.
    const std::vector<RejectionCase> cases = {
        {"not an object", [](Json& d) { d = Json::array(); }, bad + "belge bir JSON nesnesi değil."},
        {"no boardSize", [](Json& d) { d.erase("boardSize"); }, bad + "\"boardSize\" alanı eksik."},
        {"no komi", [](Json& d) { d.erase("komi"); }, bad + "\"komi\" alanı eksik."},
        {"no cells", [](Json& d) { d.erase("cells"); }, bad + "\"cells\" alanı eksik."},
        {"no currentPlayer", [](Json& d) { d.erase("currentPlayer"); },
         bad + "\"currentPlayer\" alanı eksik."},
        {"no deck", [](Json& d) { d.erase("deck"); }, bad + "\"deck\" alanı eksik."},
        {"no discard", [](Json& d) { d.erase("discard"); }, bad + "\"discard\" alanı eksik."},
        {"no handBlack", [](Json& d) { d.erase("handBlack"); }, bad + "\"handBlack\" alanı eksik."},
        {"no handWhite", [](Json& d) { d.erase("handWhite"); }, bad + "\"handWhite\" alanı eksik."},
        {"board size 0", [](Json& d) { d["boardSize"] = 0; },
         bad + "\"boardSize\" 1 ile 25 arasında bir tamsayı olmalı."},
        {"board size 26", [](Json& d) { d["boardSize"] = 26; },
         bad + "\"boardSize\" 1 ile 25 arasında bir tamsayı olmalı."},
        {"board size as text", [](Json& d) { d["boardSize"] = "3"; },
         bad + "\"boardSize\" 1 ile 25 arasında bir tamsayı olmalı."},
        {"board size 3.5", [](Json& d) { d["boardSize"] = 3.5; },
         bad + "\"boardSize\" 1 ile 25 arasında bir tamsayı olmalı."},
        {"huge board size", [](Json& d) { d["boardSize"] = 1e300; },
         bad + "\"boardSize\" 1 ile 25 arasında bir tamsayı olmalı."},
        {"komi as text", [](Json& d) { d["komi"] = "6.5"; }, bad + "\"komi\" bir sayı olmalı."},
        {"cells not an array", [](Json& d) { d["cells"] = "000000000"; },
         bad + "\"cells\" bir dizi olmalı."},
        {"too few cells", [](Json& d) { d["cells"].erase(0); },
         bad + "\"cells\" 9 değer içermeli (verilen: 8)."},
        {"cells of another board size", [](Json& d) { d["boardSize"] = 4; },
         bad + "\"cells\" 16 değer içermeli (verilen: 9)."},
        {"colour 3", [](Json& d) { d["cells"][4] = 3; },
         bad + "\"cells değerleri\" 0 ile 2 arasında bir tamsayı olmalı."},
        {"colour -1", [](Json& d) { d["cells"][4] = -1; },
         bad + "\"cells değerleri\" 0 ile 2 arasında bir tamsayı olmalı."},
        {"colour 1.5", [](Json& d) { d["cells"][4] = 1.5; },
         bad + "\"cells değerleri\" 0 ile 2 arasında bir tamsayı olmalı."},
        {"colour null", [](Json& d) { d["cells"][4] = nullptr; },
         bad + "\"cells değerleri\" 0 ile 2 arasında bir tamsayı olmalı."},
        {"nobody to move", [](Json& d) { d["currentPlayer"] = 0; },
         bad + "\"currentPlayer\" 1 ile 2 arasında bir tamsayı olmalı."},
        {"negative prisoners", [](Json& d) { d["capturesBlack"] = -1; },
         bad + "\"capturesBlack\" 0 ile 1000000 arasında bir tamsayı olmalı."},
        {"prisoners as text", [](Json& d) { d["capturesWhite"] = "2"; },
         bad + "\"capturesWhite\" 0 ile 1000000 arasında bir tamsayı olmalı."},
        {"ko point off the board", [](Json& d) { d["koPoint"] = 9; },
         bad + "\"koPoint\" 0 ile 8 arasında bir tamsayı olmalı."},
        {"end reason 4", [](Json& d) { d["endReason"] = 4; },
         bad + "\"endReason\" 0 ile 3 arasında bir tamsayı olmalı."},
        {"winner empty", [](Json& d) { d["winner"] = 0; },
         bad + "\"winner\" 1 ile 2 arasında bir tamsayı olmalı."},
        {"margin as text", [](Json& d) { d["finalMargin"] = "2.5"; },
         bad + "\"finalMargin\" bir sayı ya da null olmalı."},
        {"consecutive passes 3", [](Json& d) { d["consecutivePasses"] = 3; },
         bad + "\"consecutivePasses\" 0 ile 2 arasında bir tamsayı olmalı."},
        {"deck not an array", [](Json& d) { d["deck"] = "vk01"; }, bad + "\"deck\" bir dizi olmalı."},
        {"card id not text", [](Json& d) { d["discard"] = {1}; },
         bad + "\"discard\" kart kimliği (metin) olmalı."},
        {"unknown card", [](Json& d) { d["handBlack"] = {"vk99"}; },
         bad + "bilinmeyen kart kimliği \"vk99\"."},
        {"a card twice in the deck", [](Json& d) { d["deck"] = {"vk01", "vk01"}; },
         bad + "\"vk01\" kartı birden fazla yerde geçiyor."},
        {"a card in deck and discard",
         [](Json& d) {
             // Replaces the prepared deck, so that vk02 in the two piles is the only clash.
             d["deck"] = {"vk02"};
             d["discard"] = {"vk02"};
         },
         bad + "\"vk02\" kartı birden fazla yerde geçiyor."},
        {"a card in a hand and pending",
         [](Json& d) {
             // The pending card counts as a place of its own, so a card cannot be in a hand and
             // pending at once.
             d["handWhite"] = {"vk32"};
             d["pendingCard"] = "vk32";
         },
         bad + "\"vk32\" kartı birden fazla yerde geçiyor."},
        {"unknown pending card", [](Json& d) { d["pendingCard"] = "joker"; },
         bad + "bilinmeyen kart kimliği \"joker\"."},
        {"exhausted as text", [](Json& d) { d["deckExhausted"] = "false"; },
         bad + "\"deckExhausted\" true ya da false olmalı."},
        {"converted as a number", [](Json& d) { d["converted"] = 1; },
         bad + "\"converted\" true ya da false olmalı."},
        {"convert request from nobody", [](Json& d) { d["convertRequests"] = {0}; },
         bad + "\"convertRequests değerleri\" 1 ile 2 arasında bir tamsayı olmalı."},
        {"convert requests not a list", [](Json& d) { d["convertRequests"] = 1; },
         bad + "\"convertRequests\" bir dizi olmalı."},
        {"shape not an object", [](Json& d) { d["shape"] = Json::array(); },
         bad + "\"shape\" bir nesne ya da null olmalı."},
        {"shape without its pending card",
         [](Json& d) { d["shape"] = {{"cardId", "vk01"}, {"color", 1}, {"placedPoints", Json::array()}}; },
         bad + "\"shape.cardId\" bekleyen kartla aynı olmalı."},
        {"shape of another card",
         [](Json& d) {
             // vk03 and vk19 have the same shape, so this shows that the match is made by id and
             // not by comparing shapes. Neither is in the prepared deck, which keeps the duplicate
             // check from answering first.
             d["pendingCard"] = "vk03";
             d["shape"] = {{"cardId", "vk19"}, {"color", 1}};
         },
         bad + "\"shape.cardId\" bekleyen kartla aynı olmalı."},
        {"shape of a card without a shape",
         [](Json& d) {
             // The ids agree here, so the check passes on to the next rule: vk34 skips a turn and
             // has no shape to lay.
             d["pendingCard"] = "vk34";
             d["shape"] = {{"cardId", "vk34"}, {"color", 1}};
         },
         bad + "\"shape.cardId\" bir şekil kartı olmalı."},
        {"shape with nobody's colour",
         [](Json& d) {
             d["pendingCard"] = "vk11";
             // No placedPoints or startCells are given, yet the message is about the colour, so
             // the colour has to be checked before those two.
             d["shape"] = {{"cardId", "vk11"}, {"color", 0}};
         },
         bad + "\"shape.color\" 1 ile 2 arasında bir tamsayı olmalı."},
        {"shape with too many stones",
         [](Json& d) {
             d["pendingCard"] = "vk11";
             // vk11 has two points, which sets the limit named in the message. A shape may hold
             // fewer stones while it is being laid, but not more.
             d["shape"] = {{"cardId", "vk11"}, {"color", 1}, {"placedPoints", {{0, 0}, {1, 1}, {2, 2}}}};
         },
         bad + "\"shape.placedPoints\" en çok 2 noktalık bir dizi olmalı."},
        {"shape stone off the board",
         [](Json& d) {
             d["pendingCard"] = "vk11";
             // x = 0 is fine and y = 3 is one past the last row of a 3x3 board, so the message
             // names y.
             d["shape"] = {{"cardId", "vk11"}, {"color", 1}, {"placedPoints", {{0, 3}}}};
         },
         bad + "\"shape.placedPoints y\" 0 ile 2 arasında bir tamsayı olmalı."},
        {"shape stone not a pair",
         [](Json& d) {
             d["pendingCard"] = "vk11";
             // Two plain numbers instead of pairs. There are two entries, within the limit for
             // vk11, so the length check lets them through to the pair check.
             d["shape"] = {{"cardId", "vk11"}, {"color", 1}, {"placedPoints", {1, 1}}};
         },
         bad + "\"shape.placedPoints\" [x, y] çiftlerinden oluşmalı."},
        {"shape stone twice",
         [](Json& d) {
             d["pendingCard"] = "vk11";
             // Both points are on the board and their number is allowed, which leaves the
             // repetition as the only fault to report.
             d["shape"] = {{"cardId", "vk11"}, {"color", 1}, {"placedPoints", {{1, 1}, {1, 1}}}};
         },
         bad + "\"shape.placedPoints\" aynı noktayı iki kez içeriyor."},
        {"shape start board of the wrong size",
         [](Json& d) {
             d["pendingCard"] = "vk11";
             // An empty list of placed points is valid, as a shape may have been started without
             // stones; the start board still needs all 9 cells.
             d["shape"] = {{"cardId", "vk11"}, {"color", 1}, {"placedPoints", Json::array()},
                           {"startCells", {0, 0, 0}}};
         },
         bad + "\"shape.startCells\" 9 değer içermeli (verilen: 3)."},
        {"shape without a start board",
         [](Json& d) {
             d["pendingCard"] = "vk11";
             // startCells is required even when no stone has been laid, because clearing the shape
             // restores the board from it.
             d["shape"] = {{"cardId", "vk11"}, {"color", 1}, {"placedPoints", Json::array()}};
         },
         bad + "\"startCells\" alanı eksik."},
        {"snapshot not an object", [](Json& d) { d["blockSnapshot"] = 3; },
         bad + "\"blockSnapshot\" bir nesne ya da null olmalı."},
        {"snapshot of the wrong size",
         [](Json& d) {
             // The snapshot has to fit the size of the game's board, so one cell is refused
             // although the other keys are in order.
             d["blockSnapshot"] = {{"cells", {0}}, {"currentPlayer", 1}, {"capturesBlack", 0},
                                   {"capturesWhite", 0}};
         },
         bad + "\"blockSnapshot.cells\" 9 değer içermeli (verilen: 1)."},
        {"snapshot without its side to move",
         [](Json& d) {
             // Uses the document's own cells to get past the size check and reach the missing key.
             // Inside a snapshot the side to move has no default, just as at the top level.
             d["blockSnapshot"] = {{"cells", d["cells"]}, {"capturesBlack", 0}, {"capturesWhite", 0}};
         },
         bad + "\"currentPlayer\" alanı eksik."},
    };
    for (const RejectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so the damage of one does not reach the next. Cases that add
        // vk02, vk03, vk11, vk32 or vk34 rely on the deck here holding just vk01 and vk05.
        Json document = documentFor({.board = {"B..", ".W.", "..."}, .deck = {"vk01", "vk05"}});
        c.spoil(document);
        EXPECT_EQ(rejectionOf(document), c.message);
    }
}

TEST(VarkandeStateDocument, ARejectedRestoreChangesNothing) {
    VarkandeEngine engine = busyEngine();
    const Json before = engine.toJson();
    Json spoiled = before;
    // The first id is good and the second unknown, so a restore that stored cards while reading
    // would already have altered the deck before it failed.
    spoiled["deck"] = {"vk34", "vk99"};
    EXPECT_THROW(engine.restoreFrom(spoiled), VarkandeIllegalActionException);
    // Back to the valid document, so that the second refusal comes from the shape alone. Its fault
    // lies in a nested part, while the deck and hands are all readable.
    spoiled = before;
    spoiled["shape"]["startCells"] = {0};
    EXPECT_THROW(engine.restoreFrom(spoiled), VarkandeIllegalActionException);
    // Compared once after both refusals; a trace left by either would show in the document.
    EXPECT_EQ(engine.toJson(), before);
}

TEST(VarkandeStateDocument, NullOptionalKeysCountAsMissing) {
    Json document = documentFor({});
    // These are the 13 optional keys of the 21. The other eight are the ones whose absence is
    // refused in the table above.
    for (const char* key : {"capturesBlack", "capturesWhite", "koPoint", "endReason", "winner",
                            "finalMargin", "deckExhausted", "pendingCard", "converted",
                            "convertRequests", "shape", "consecutivePasses", "blockSnapshot"}) {
        // toJson itself writes null for keys such as koPoint or winner, but for counts and flags
        // null must also mean the default and not a wrong type. This leniency ends at the key: a
        // null inside cells is refused.
        document[key] = nullptr;
    }
    const VarkandeEngine engine = VarkandeEngine::fromJson(document);
    EXPECT_FALSE(engine.isOver());
    EXPECT_EQ(engine.game().captures(StoneColor::black), 0);
}

}  // namespace
}  // namespace kestrin
