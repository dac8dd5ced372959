// The variant's game screen controller: the draw / keep / resolve flows, the point choices and
// their messages, the shape banner, the reveal's state, and the conversion to plain Go.
#include <QSignalSpy>
#include <QtTest>

#include "support/board_diagram.h"
#include "ui/screens/varkande_game_controller.h"
#include "ui/screens/varkande_setup_controller.h"

using namespace kestrin;
using kestrin::testing::boardFromDiagram;
using kestrin::testing::diagramOf;

namespace {

// The controller's side values (sideToMove, previewColor, revealDrawer, setConvertRequest) are
// compared and passed as plain integers, while board cells are compared with StoneColor itself.
constexpr int kBlack = static_cast<int>(StoneColor::black);
constexpr int kWhite = static_cast<int>(StoneColor::white);

const QString kChooseFirst = "Önce \"Kart Çek\" ya da \"Normal Hamle\" seçmelisin.";

// Rows run from y = 0 downwards and columns from x = 0, so "..B...W.." in the third row means
// Black on (2,2) and White on (6,2). Each side has four stones and the centre (4,4) is empty. The
// tests' coordinates depend on this layout, so moving a stone here changes what their taps hit.
const std::vector<std::string> kPosition = {
    ".........",
    ".........",
    "..B...W..",
    "...B.W...",
    ".........",
    "...W.B...",
    "..W...B..",
    ".........",
    ".........",
};

// A game on kPosition, Black to move, whose deck starts with `topCards`, with `pending`
// as the pending card when given.
void startGame(VarkandeGameController& screen, const std::vector<std::string>& topCards,
               const char* pending = nullptr, const std::vector<std::string>& position = kPosition) {
    // The board takes its size from the number of rows, so a replacement position has to be
    // square.
    GoGame game(static_cast<int>(position.size()), 6.5);
    game.setBoard(boardFromDiagram(position));
    // The order of the deck is set through the engine's own JSON form: serialise, edit, read back.
    // The remaining cards keep the order that seed 7 gave them.
    auto document = VarkandeEngine(game, 7).toJson();
    auto& deck = document["deck"];
    std::vector<std::string> ids;
    for (const std::string& id : topCards) ids.push_back(id);
    // The new order is gathered in a separate list because `deck` refers into the document and is
    // still being read here. Cards already put on top are skipped so that none occurs twice, and
    // the pending card is left out because it has already been drawn. The null test must come
    // first: comparing a std::string with a null pointer is undefined.
    for (const auto& id : deck) {
        const std::string card = id.get<std::string>();
        if (std::find(topCards.begin(), topCards.end(), card) == topCards.end() && (!pending || card != pending)) {
            ids.push_back(card);
        }
    }
    deck = ids;
    if (pending) document["pendingCard"] = pending;
    screen.start(VarkandeEngine::fromJson(document));
}

// Reads the board back in the notation of kPosition, so comparing the two shows whether an action
// left the board untouched.
std::vector<std::string> diagram(const VarkandeGameController& screen) {
    return diagramOf(screen.engine().game().board());
}

// Reduces the hand's chips to their card ids, in hand order, so a hand can be compared with a
// plain list. A chip without an id would show up as an empty string rather than vanish.
QStringList handIds(const QVariantList& hand) {
    QStringList ids;
    for (const QVariant& chip : hand) ids << chip.toMap().value("id").toString();
    return ids;
}

}  // namespace

// QtTest runs each private slot as a test, apart from the `_data` slot, which supplies rows. Every
// test builds its own controller, so no state passes between them and their order is free. Results
// are checked right after each call, without waiting, so a local game has to apply its actions
// synchronously.
class VarkandeScreenTest : public QObject {
    Q_OBJECT

private slots:
    void setupOffersThreeSizes() {
        VarkandeSetupController setup;
        QCOMPARE(setup.boardSize(), 13);
        QCOMPARE(setup.sizeChoices().size(), 3);
        QCOMPARE(setup.sizeChoices()[0].toMap().value("text").toString(), QString("9×9"));
        setup.setBoardSize(19);
        QCOMPARE(setup.boardSize(), 19);
        // Starting from 19 instead of the default 13 shows that a refused size keeps the current
        // choice and does not fall back to the default.
        setup.setBoardSize(15);  // not offered
        QCOMPARE(setup.boardSize(), 19);
        QCOMPARE(setup.komi(), 6.5);
    }

    void newLocalGame() {
        VarkandeGameController screen;
        screen.startLocal(9, 6.5);
        QCOMPARE(screen.title(), QString("Varkande"));
        // A new game holds the full deck of 35; the count drops to 34 after one draw in the
        // skip-turn test below.
        QCOMPARE(screen.deckText(), QString("35 kart kaldı"));
        QCOMPARE(screen.statusText(), QString("Siyah oynayacak"));
        QVERIFY(screen.freeToAct());
        QVERIFY(screen.showConvertRow());
        QCOMPARE(screen.normalMoveText(), QString("Normal Hamle"));
    }

    void tapBeforeChoosingAsksFirst() {
        VarkandeGameController screen;
        startGame(screen, {});
        screen.tapPoint(4, 4);
        QCOMPARE(screen.message(), kChooseFirst);
        QCOMPARE(diagram(screen), kPosition);
        QCOMPARE(screen.sideToMove(), kBlack);
    }

    void armedNormalMove() {
        VarkandeGameController screen;
        startGame(screen, {});
        // This tap is refused and leaves a message behind, which gives the arming step below
        // something to clear.
        screen.tapPoint(4, 4);
        screen.toggleNormalMove();
        QVERIFY(screen.normalArmed());
        QVERIFY(screen.message().isEmpty());  // arming clears the message
        QCOMPARE(screen.normalMoveText(), QString("Tahtaya Dokun"));
        QCOMPARE(screen.previewColor(), kBlack);

        screen.tapPoint(2, 2);  // occupied: nothing happens, still armed
        QVERIFY(screen.normalArmed());
        QCOMPARE(diagram(screen), kPosition);

        screen.tapPoint(4, 4);
        QVERIFY(!screen.normalArmed());
        QCOMPARE(screen.engine().game().board().at(4, 4), StoneColor::black);
        // The index counts row by row, x + y * size: here 4 + 4 * 9 = 40.
        QCOMPARE(screen.lastMoveIndex(), 4 + 4 * 9);
        QCOMPARE(screen.statusText(), QString("Beyaz oynayacak"));
    }

    void drawingSkipTurnEndsTheTurnAfterTheReveal() {
        VarkandeGameController screen;
        startGame(screen, {"vk34"});
        // The spy records only signals emitted after it is built, so it has to exist before
        // draw().
        QSignalSpy reveal(&screen, &VarkandeGameController::revealRequested);
        // A normal move is armed first so that the draw has to disarm it.
        screen.toggleNormalMove();
        screen.draw();
        QCOMPARE(reveal.count(), 1);
        QVERIFY(!screen.normalArmed());
        QVERIFY(screen.revealOpen());
        QCOMPARE(screen.revealCardId(), QString("vk34"));
        QCOMPARE(screen.revealDrawer(), kBlack);
        QVERIFY(!screen.revealMayKeep());
        QCOMPARE(screen.revealText(), QString("Bu turu kaybediyorsun."));
        // While the card is shown nothing else can be done.
        QVERIFY(!screen.running());
        screen.tapPoint(4, 4);
        QCOMPARE(diagram(screen), kPosition);

        // An empty answer closes the reveal without a choice. This card needs no points, so it is
        // settled at once and the turn passes; cards that need points stay pending after the same
        // answer.
        screen.finishReveal("");
        QVERIFY(!screen.revealOpen());
        QCOMPARE(screen.sideToMove(), kWhite);
        QVERIFY(screen.pendingCardId().isEmpty());
        QCOMPARE(screen.deckText(), QString("34 kart kaldı"));
    }

    void keepingACardPutsItInTheDrawersHand() {
        VarkandeGameController screen;
        startGame(screen, {"vk32"});
        screen.draw();
        QVERIFY(screen.revealMayKeep());
        QCOMPARE(screen.revealText(), QString("Dilediğin 3 noktaya taş oyna."));
        // Keeping a card uses up the turn: it goes to Black's hand and White is to move.
        screen.finishReveal("keep");
        QCOMPARE(handIds(screen.blackHand()), QStringList{"vk32"});
        QVERIFY(screen.whiteHand().isEmpty());
        QCOMPARE(screen.sideToMove(), kWhite);
        // The chip is for Black's turn only.
        QVERIFY(!screen.blackHandEnabled());
        // Black's card is tried during White's turn; the call must leave no card pending.
        screen.playHeldCard("vk32");
        QVERIFY(screen.pendingCardId().isEmpty());

        // White spends the turn on a stone at the corner, which gives the turn back to Black and
        // makes the held card playable.
        screen.toggleNormalMove();
        screen.tapPoint(0, 0);
        QVERIFY(screen.blackHandEnabled());
        screen.playHeldCard("vk32");
        QCOMPARE(screen.pendingCardId(), QString("vk32"));
        QCOMPARE(screen.pendingInstruction(), QString("3 boş nokta seç, sonra Onayla."));
        QVERIFY(!screen.freeToAct());
        // The selected points become stones only on confirmation, unlike a shape card, whose
        // stones go on the board with each tap.
        for (const auto& [x, y] : {std::pair{7, 7}, {8, 7}, {8, 8}}) screen.tapPoint(x, y);
        QCOMPARE(screen.selectionText(), QString("3/3 seçildi"));
        screen.confirmSelection();
        QVERIFY(screen.selection().empty());
        QCOMPARE(screen.engine().game().board().at(8, 8), StoneColor::black);
        QCOMPARE(screen.sideToMove(), kWhite);
    }

    void playingAWheneverCardNowLeavesItPending() {
        VarkandeGameController screen;
        startGame(screen, {"vk35"});
        screen.draw();
        // This card could also be kept. Answering "play" makes it pending straight away, so it
        // never enters the hand.
        screen.finishReveal("play");
        QCOMPARE(screen.pendingCardId(), QString("vk35"));
        QVERIFY(screen.showPendingBanner());
        QCOMPARE(screen.requiredCount(), 2);
        QVERIFY(screen.blackHand().isEmpty());
    }

    // QtTest pairs this slot with choosingStonesForACard by name and runs that test once per row.
    // The values streamed into a row must follow the order and types of the columns, and QFETCH
    // must ask for the same names and types.
    void choosingStonesForACard_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QPoint>("refused");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QList<QPoint>>("chosen");
        QTest::addColumn<QStringList>("after");
        // The refused point holds Black's own stone. The two chosen White stones, (6,2) and (5,3),
        // are gone afterwards and nothing is put in their place.
        QTest::newRow("capture two opponent stones")
            << "vk30" << QPoint(2, 2) << "Rakip taşı seçmelisin." << QList<QPoint>{{6, 2}, {5, 3}}
            << QStringList{".........", ".........", "..B......", "...B.....", ".........",
                           "...W.B...", "..W...B..", ".........", "........."};
        // The refused point is empty this time, so "not an opponent stone" covers vacant points
        // too. The chosen stones change colour where they stand: "...W.B..." becomes "...B.B...".
        QTest::newRow("swap two opponent stones")
            << "vk22" << QPoint(4, 4) << "Rakip taşı seçmelisin." << QList<QPoint>{{3, 5}, {2, 6}}
            << QStringList{".........", ".........", "..B...W..", "...B.W...", ".........",
                           "...B.B...", "..B...B..", ".........", "........."};
        // The rule is reversed here: a White stone is refused, and Black's (5,5) and (6,6) leave
        // the board.
        QTest::newRow("sacrifice two own stones")
            << "vk31" << QPoint(6, 2) << "Kendi taşını seçmelisin." << QList<QPoint>{{5, 5}, {6, 6}}
            << QStringList{".........", ".........", "..B...W..", "...B.W...", ".........",
                           "...W.....", "..W......", ".........", "........."};
    }

    void choosingStonesForACard() {
        QFETCH(QString, card);
        QFETCH(QPoint, refused);
        QFETCH(QString, refusal);
        QFETCH(QList<QPoint>, chosen);
        QFETCH(QStringList, after);
        VarkandeGameController screen;
        startGame(screen, {card.toStdString()});
        screen.draw();
        screen.finishReveal("");
        QVERIFY(screen.showPendingBanner());

        // A refused tap must not count towards the selection, or the card could be confirmed with
        // one proper stone too few.
        screen.tapPoint(refused.x(), refused.y());
        QCOMPARE(screen.message(), refusal);
        QCOMPARE(screen.selectedCount(), 0);

        screen.tapPoint(chosen[0].x(), chosen[0].y());
        QVERIFY(screen.message().isEmpty());  // the next tap clears it
        QVERIFY(!screen.canConfirmSelection());
        screen.tapPoint(chosen[1].x(), chosen[1].y());
        QVERIFY(screen.canConfirmSelection());
        QCOMPARE(screen.markers().size(), 2);
        // A second tap takes a point out again.
        screen.tapPoint(chosen[1].x(), chosen[1].y());
        QCOMPARE(screen.selectionText(), QString("1/2 seçildi"));
        QVERIFY(!screen.canConfirmSelection());
        // The point is chosen once more to return from 1/2 to 2/2, since confirming needs the full
        // count.
        screen.tapPoint(chosen[1].x(), chosen[1].y());

        screen.confirmSelection();
        QVERIFY(screen.message().isEmpty());
        // The expected board is a QStringList because it comes from a test data column, so the
        // rows are converted before comparing.
        QStringList board;
        for (const std::string& row : diagram(screen)) board << QString::fromStdString(row);
        QCOMPARE(board, after);
        QVERIFY(screen.pendingCardId().isEmpty());
        QCOMPARE(screen.sideToMove(), kWhite);
    }

    void engineRefusalKeepsTheSelection() {
        VarkandeGameController screen;
        startGame(screen, {"vk02"});
        screen.draw();
        screen.finishReveal("");
        // All three points are empty, so the controller accepts them and allows confirmation. The
        // centre (4,4) is not on the first line, which only the engine objects to once the
        // selection is confirmed.
        for (const auto& [x, y] : {std::pair{4, 4}, {0, 0}, {1, 0}}) screen.tapPoint(x, y);
        QVERIFY(screen.canConfirmSelection());
        screen.confirmSelection();
        QVERIFY(!screen.message().isEmpty());
        QCOMPARE(screen.selectedCount(), 3);
        QCOMPARE(diagram(screen), kPosition);
        QCOMPARE(screen.pendingCardId(), QString("vk02"));

        // The refused points are still selected, so they are cleared before a new set of three is
        // chosen.
        screen.clearSelection();
        QCOMPARE(screen.selectedCount(), 0);
        for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {2, 0}}) screen.tapPoint(x, y);
        screen.confirmSelection();
        QVERIFY(screen.pendingCardId().isEmpty());
        QCOMPARE(diagram(screen)[0], std::string("BBB......"));
    }

    void layingAShapeStoneByStone() {
        VarkandeGameController screen;
        startGame(screen, {}, "vk08");  // two stones in a column
        QVERIFY(screen.pendingIsShape());
        QCOMPARE(screen.previewColor(), kBlack);
        // Each call turns the preview by 90 degrees, so two give 180.
        screen.rotatePreview();
        screen.rotatePreview();
        QCOMPARE(screen.previewRotation(), 180);

        screen.tapPoint(4, 6);
        QVERIFY(screen.showShapeBanner());
        QVERIFY(!screen.showPendingBanner());
        QCOMPARE(screen.shapeText(), QString("1/2 taş yerleşti — tahtada dilediğin boş bir noktaya dokun."));
        QVERIFY(!screen.canConfirmShape());

        // Clearing takes the laid stone off the board again but leaves the card pending, so the
        // shape can be started afresh.
        screen.clearShape();
        QVERIFY(!screen.showShapeBanner());
        QCOMPARE(diagram(screen), kPosition);
        QCOMPARE(screen.pendingCardId(), QString("vk08"));

        screen.tapPoint(4, 6);
        screen.tapPoint(4, 7);
        QCOMPARE(screen.shapeText(),
                 QString("Taşlar yerleşti — Onayla'ya basınca şekil kontrol edilip sıra rakibe geçecek."));
        QVERIFY(screen.canConfirmShape());
        screen.confirmShape();
        // The two stones form a column, as the card asks, so the check made on confirmation passes
        // and the turn goes to White.
        QVERIFY(screen.pendingCardId().isEmpty());
        QCOMPARE(screen.engine().game().board().at(4, 7), StoneColor::black);
        QCOMPARE(screen.sideToMove(), kWhite);
    }

    void opponentShapePreviewsTheOpponentsColour() {
        VarkandeGameController screen;
        startGame(screen, {}, "vk26");
        QCOMPARE(screen.previewColor(), kWhite);
        // Black is still the side to move, yet the stone laid is White's, in line with the
        // preview.
        screen.tapPoint(0, 0);
        QCOMPARE(screen.engine().game().board().at(0, 0), StoneColor::white);
    }

    void drawBonusPlaysAStoneAndKeepsTheTurn() {
        VarkandeGameController screen;
        startGame(screen, {}, "vk20");
        screen.tapPoint(2, 2);  // occupied: ignored
        QCOMPARE(screen.pendingCardId(), QString("vk20"));
        // One tap on an empty point settles the card without a confirm step. The stone does not
        // cost the turn, so Black may draw or move again.
        screen.tapPoint(4, 4);
        QCOMPARE(screen.engine().game().board().at(4, 4), StoneColor::black);
        QVERIFY(screen.pendingCardId().isEmpty());
        QCOMPARE(screen.sideToMove(), kBlack);
        QVERIFY(screen.freeToAct());
    }

    void heldBlockCardTakesBackTheOpponentsMove() {
        VarkandeGameController screen;
        startGame(screen, {"vk24"});
        screen.draw();
        QCOMPARE(screen.revealText(),
                 QString("Dilediğin an rakibin son hamlesini iptal edebilirsin — elinde tutuluyor."));
        screen.finishReveal("keep");
        // Keeping the card has passed the turn, so this arms a move for White; the one local
        // controller plays both sides. The block needs that move to have something to take back.
        screen.toggleNormalMove();
        screen.tapPoint(8, 8);  // White
        QCOMPARE(screen.engine().game().board().at(8, 8), StoneColor::white);

        screen.playHeldCard("vk24");
        QVERIFY(screen.showBlockButton());
        screen.blockLastMove();
        QCOMPARE(screen.engine().game().board().at(8, 8), StoneColor::empty);
        QVERIFY(screen.pendingCardId().isEmpty());
        QVERIFY(screen.blackHand().isEmpty());
    }

    void convertingToPlainGo() {
        VarkandeGameController screen;
        startGame(screen, {});
        // White asks while Black is to move: a request does not depend on the turn. On its own it
        // changes nothing else and can be withdrawn; the game converts as soon as both requests
        // stand together.
        screen.setConvertRequest(kWhite, true);
        QVERIFY(screen.whiteAsksConvert());
        screen.setConvertRequest(kWhite, false);
        QVERIFY(!screen.whiteAsksConvert());
        screen.setConvertRequest(kWhite, true);
        screen.setConvertRequest(kBlack, true);

        QVERIFY(screen.converted());
        QCOMPARE(screen.title(), QString("Varkande · Normal Go"));
        QVERIFY(screen.deckText().isEmpty());
        QVERIFY(!screen.showConvertRow());
        screen.tapPoint(4, 4);  // no arming needed any more
        QCOMPARE(screen.engine().game().board().at(4, 4), StoneColor::black);
        QVERIFY(screen.message().isEmpty());
    }

    void convertingDropsThePendingCardsRings() {
        VarkandeGameController screen;
        startGame(screen, {}, "vk30");
        // A White stone is selected for the capture card, which puts one ring on the board for the
        // conversion to remove.
        screen.tapPoint(6, 2);
        QCOMPARE(screen.markers().size(), 1);
        screen.setConvertRequest(kWhite, true);
        screen.setConvertRequest(kBlack, true);
        QVERIFY(screen.converted());
        QVERIFY(screen.markers().isEmpty());
        QCOMPARE(screen.selectedCount(), 0);
        screen.tapPoint(4, 4);  // a plain move later brings no ring back
        QVERIFY(screen.markers().isEmpty());
    }

    void endedGameDisablesEverything() {
        VarkandeGameController screen;
        startGame(screen, {}, "vk30");
        // One of the two stones the card needs is selected before the game ends, so the disabled
        // buttons below are tested with a selection present.
        screen.tapPoint(6, 2);
        screen.resign();
        QVERIFY(!screen.running());
        QCOMPARE(screen.statusText(), QString::fromStdString(screen.engine().game().statusText()));
        QVERIFY(!screen.canClearSelection());
        QVERIFY(!screen.canConfirmSelection());
        QVERIFY(!screen.freeToAct());
        QVERIFY(!screen.showConvertRow());
        const auto before = diagram(screen);
        // White's stone on (5,3) would be a valid second choice if the game were running. The
        // count staying at 1 shows that the tap is ignored and that resigning does not drop the
        // selection.
        screen.tapPoint(5, 3);
        QCOMPARE(diagram(screen), before);
        QCOMPARE(screen.selectedCount(), 1);
    }

    void unreadableDocumentKeepsTheGame() {
        VarkandeGameController screen;
        startGame(screen, {});
        // This text is valid JSON but lacks the rest of a game's state, so it fails at a later
        // stage than the text below, which cannot be parsed at all. Both return false and leave
        // the running game's board as it was.
        QVERIFY(!screen.startFromDocument("{\"boardSize\": 9}"));
        QVERIFY(!screen.message().isEmpty());
        QVERIFY(!screen.startFromDocument("not json"));
        QCOMPARE(screen.message(), QString("Geçersiz oyun durumu: belge JSON olarak okunamadı."));
        QCOMPARE(diagram(screen), kPosition);
    }
};

// The guiless main starts a QCoreApplication, so these controller tests need no display. A test
// using widgets or pixmaps would need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(VarkandeScreenTest)
#include "varkande_screen_test.moc"
