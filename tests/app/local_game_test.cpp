// The local game screen's and the new-game screen's controllers, with records saved to a
// temporary documents folder and the clock fired by hand.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include "app_environment.h"
#include "core/game_clock.h"
#include "core/sgf_writer.h"
#include "storage/game_repository.h"
#include "ui/screens/local_game_controller.h"
#include "ui/screens/new_game_controller.h"
#include "support/finished_games.h"

using namespace kestrin;

namespace {

// Milliseconds allowed for a computer move or a dead-stone review. It is an upper bound: the QTRY
// macros return as soon as their condition holds, so a generous value costs time only on failure.
constexpr int kTimeout = 60000;
// Saves sync the disk and queue behind each other; on a busy machine that takes a while.
constexpr int kSaveTimeout = 60000;

// The clock's period, fired by the test.
class ManualTimer : public ClockTimer {
public:
    // Keeps the callback and arms the timer. No real time passes here; the callback runs only when
    // a test calls fire().
    void start(std::function<void()> onFire) override {
        _onFire = std::move(onFire);
        _active = true;
    }
    // Clears the flag but keeps the callback, so stopping from inside a running callback does not
    // destroy the function being executed.
    void stop() override { _active = false; }
    // Runs the callback synchronously, so a test can check the clock's effect on the next line. A
    // stopped or never started timer ignores the call, which also keeps an empty std::function
    // from being invoked.
    void fire() {
        if (_active) _onFire();
    }

private:
    std::function<void()> _onFire;
    bool _active = false;
};

// Shared starting point for the tests. Clock fields keep their defaults, so a test that wants time
// limits sets them itself.
NewGameSettings settings(int size, OpponentType opponent, StoneColor aiColor = StoneColor::white,
                         GameFormat format = GameFormat::standard) {
    NewGameSettings s;
    s.boardSize = size;
    s.komi = 6.5;
    s.opponent = opponent;
    s.aiLevel = 1;
    s.aiColor = aiColor;
    s.format = format;
    s.playerName = "Ayşe";
    return s;
}

// A legal point that does not fill one of the mover's own eyes, or none.
std::optional<Point> sensibleMove(const GoGame& game) {
    const GoBoard& board = game.board();
    const StoneColor me = game.currentPlayer();
    // Visits the points in a scattered order instead of row by row. On 9×9 it starts (0,0), (7,1),
    // (5,3), (3,5). Because 7 has no common factor with 9, 13 or 19, each point of those boards
    // comes up exactly once; a size divisible by 7 would miss points.
    for (int i = 0; i < board.size() * board.size(); ++i) {
        const int x = (i * 7) % board.size();
        const int y = (i * 7 / board.size() + i) % board.size();
        if (!game.canPlay(x, y)) continue;
        // Neighbours off the board do not count against an eye, so a corner point needs just its
        // two neighbours in the mover's colour. An empty or enemy neighbour clears the flag.
        // Diagonals are not looked at.
        bool ownEye = true;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            if (board.isOnBoard(x + dx, y + dy) && board.at(x + dx, y + dy) != me) ownEye = false;
        }
        if (!ownEye) return Point{x, y};
    }
    return std::nullopt;
}

}  // namespace

// Qt Test runs the private slots one after another on a single object, so the members below
// outlive each test function. Slots ending in _data supply the rows for the test of the same name.
// Most tests drive a controller directly and then either check at once, for effects that must be
// immediate, or poll with QTRY, which turns the event loop so that computer moves, signals and
// saves can arrive.
class LocalGameTest : public QObject {
    Q_OBJECT

private:
    // Deleted with its contents when the test object is destroyed.
    QTemporaryDir _documents;
    // Not owned. It points into the timer handed out by the factory below, so it is usable only
    // while the controller's clock keeps that timer alive, and it stays null until a factory call
    // sets it.
    ManualTimer* _timer = nullptr;

    // Call this before startNew, as lossOnTime does, so that the factory is in place when the
    // clock needs its timer.
    void openWithManualClock(LocalGameController& game) {
        game.setDocumentsFolder(_documents.path());
        game.setClockTimerFactory([this] {
            auto timer = std::make_unique<ManualTimer>();
            // The raw pointer is taken before ownership leaves with the return value; afterwards
            // the test has no other way to reach the timer.
            _timer = timer.get();
            return timer;
        });
    }

    // The saved record of this screen's game. The folder is shared by the test functions, so
    // the record is found by id: the newest record may still be another test's.
    std::optional<GameRecord> stored(const LocalGameController& screen) const {
        // Reads the folder afresh on every call, which is what lets callers poll it with QTRY
        // until a background save lands. The result is empty as long as no record with this id is
        // on disk.
        for (GameRecord& record : GameRepository(filesystemPath(_documents.path()) / "games").loadAll()) {
            // The loop variable is a reference, so without std::move the return would copy the
            // record.
            if (QString::fromStdString(record.id()) == screen.recordId()) return std::move(record);
        }
        return std::nullopt;
    }

private slots:
    void wholeGameAgainstTheComputerEndsInTheGameOverDialog() {
        LocalGameController screen;
        screen.setDocumentsFolder(_documents.path());
        QSignalSpy gameOver(&screen, &LocalGameController::gameOverRequested);
        screen.startNew(settings(9, OpponentType::humanVsAi));
        while (screen.running()) {
            // Turns the event loop until the computer has answered or the game has ended. The
            // second condition matters because the computer's pass may be the one that finishes
            // the game.
            QTRY_VERIFY_WITH_TIMEOUT(!screen.thinking() || !screen.running(), kTimeout);
            if (!screen.running()) break;
            QVERIFY(screen.humanTurn());
            const GoGame& game = *screen.game();
            const bool computerPassed = !game.moves().empty() && game.moves().back().isPass();
            const auto move = sensibleMove(game);
            // These rules make the game end. A computer pass is answered with a pass, giving two
            // in a row. Past 60 moves, or when only eye-filling points are left, the human side
            // keeps passing until the computer passes too.
            if (computerPassed || game.moves().size() > 60 || !move) {
                screen.pass();
            } else {
                screen.tapPoint(move->x, move->y);
            }
            // Whichever branch ran, the move must have been accepted. A tap that was ignored would
            // leave the human to move, and this check fails then instead of letting the loop
            // repeat the same tap forever.
            QVERIFY(screen.thinking() || !screen.running());
        }
        QTRY_COMPARE(gameOver.count(), 1);
        // The signal's first argument is the text for the dialog, and it must match the game's own
        // wording.
        QCOMPARE(gameOver.at(0).at(0).toString(), QString::fromStdString(screen.game()->statusText()));
        QCOMPARE(screen.game()->endReason(), GameEndReason::twoPasses);
        QVERIFY(!screen.territory().isNull());
        // 0 means no stone is previewed under the pointer; 1 would be Black and 2 White.
        QCOMPARE(screen.previewColor(), 0);
        QVERIFY(!screen.canPass());
        // The save finishes in the background, so an earlier, unfinished state may be read first.
        // The first half of the condition guards the dereference while no record exists yet.
        QTRY_VERIFY_WITH_TIMEOUT(stored(screen) && stored(screen)->finished(), kSaveTimeout);
        QCOMPARE(*stored(screen)->resultText(), screen.game()->compactResultText());
        // Level 1 from settings() shows up in the record as 20 kyu.
        QCOMPARE(stored(screen)->whiteName(), std::string("Yapay Zeka (20 kyu)"));
    }

    void computerAnswersAndUndoTakesBackBothMoves() {
        LocalGameController screen;
        screen.startNew(settings(9, OpponentType::humanVsAi));
        // Lets queued events run, so a computer move wrongly scheduled at the start would show.
        // Black is the human here and nothing may happen before the first tap.
        QTest::qWait(0);
        QVERIFY(!screen.thinking());
        screen.tapPoint(2, 2);
        QCOMPARE(screen.moveCount(), 1);
        // Thinking starts inside tapPoint itself. No event loop turns between the tap and the QTRY
        // below, so these checks describe the state before an answer can be delivered.
        QVERIFY(screen.thinking());
        QCOMPARE(screen.statusText(), QStringLiteral("Yapay zeka düşünüyor…"));
        QVERIFY(!screen.canPass());
        QCOMPARE(screen.previewColor(), 0);
        screen.tapPoint(6, 6);  // ignored while the computer thinks
        screen.undo();          // likewise
        QCOMPARE(screen.moveCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(screen.moveCount(), 2, kTimeout);
        QVERIFY(!screen.thinking());
        QVERIFY(screen.humanTurn());
        // One undo goes back to the human's last decision: the count drops from 2 to 0, not to 1,
        // which would have left the computer to move.
        screen.undo();
        QCOMPARE(screen.moveCount(), 0);
        QCOMPARE(screen.game()->currentPlayer(), StoneColor::black);
        QVERIFY(!screen.thinking());
    }

    void computerAsBlackMovesFirstAndAgainAfterUndo() {
        LocalGameController screen;
        screen.startNew(settings(9, OpponentType::humanVsAi, StoneColor::black));
        QTRY_COMPARE_WITH_TIMEOUT(screen.moveCount(), 1, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!screen.thinking(), kTimeout);
        // Only the computer's opening move exists, so undo goes from 1 to 0. That makes it the
        // computer's turn again, and it must start thinking at once or the game would stand still.
        screen.undo();
        QCOMPARE(screen.moveCount(), 0);
        QVERIFY(screen.thinking());
        QTRY_COMPARE_WITH_TIMEOUT(screen.moveCount(), 1, kTimeout);
        QCOMPARE(screen.game()->moves().front().color, StoneColor::black);
    }

    // With two people, undo takes back a single move, in contrast to the games against the
    // computer.
    void undoBetweenTwoPeople() {
        LocalGameController screen;
        QSignalSpy gameOver(&screen, &LocalGameController::gameOverRequested);
        screen.startNew(settings(9, OpponentType::humanVsHuman));
        QVERIFY(!screen.canUndo());
        screen.tapPoint(2, 2);
        screen.tapPoint(2, 2);  // occupied: nothing happens
        screen.tapPoint(6, 6);
        QCOMPARE(screen.moveCount(), 2);
        screen.undo();
        QCOMPARE(screen.moveCount(), 1);
        // Board values are 0 for empty, 1 for Black and 2 for White; currentPlayer uses the same
        // numbers. After one black move it is therefore 2.
        QCOMPARE(screen.board().stoneAt(2, 2), 1);
        QCOMPARE(screen.board().stoneAt(6, 6), 0);
        QCOMPARE(screen.currentPlayer(), 2);

        // A two-pass ending can be taken back; the dialog is not shown again.
        screen.pass();
        // White's pass is move 2 and Black's is move 3, which ends the game. The undo below
        // removes only Black's pass, so the count returns to 2 and a single further pass ends the
        // game again.
        screen.pass();
        QVERIFY(!screen.running());
        QTRY_COMPARE(gameOver.count(), 1);
        screen.undo();
        QVERIFY(screen.running());
        QCOMPARE(screen.moveCount(), 2);
        screen.pass();
        QVERIFY(!screen.running());
        // Gives a second signal time to arrive; checking the count straight away could miss one
        // that is delivered late.
        QTest::qWait(20);
        QCOMPARE(gameOver.count(), 1);

        // After a resignation the button stays enabled but does nothing.
        screen.undo();
        // The first undo reopens the game by removing Black's pass, the second removes White's.
        // The resignation then happens with one stone on the board.
        screen.undo();
        screen.resign();
        QCOMPARE(screen.game()->endReason(), GameEndReason::resignation);
        QVERIFY(screen.canUndo());
        const int moves = screen.moveCount();
        screen.undo();
        QCOMPARE(screen.moveCount(), moves);
        QVERIFY(!screen.running());
    }

    void lossOnTime() {
        LocalGameController screen;
        openWithManualClock(screen);
        QSignalSpy gameOver(&screen, &LocalGameController::gameOverRequested);
        NewGameSettings timed = settings(9, OpponentType::humanVsHuman);
        // One period of five seconds and no main time set here, so White is in the last period
        // from the first second.
        timed.byoYomiSeconds = 5;
        timed.byoYomiPeriods = 1;
        screen.startNew(timed);
        QTest::qWait(0);  // the clock starts once the screen is shown
        QVERIFY(screen.timed());
        QVERIFY(_timer);
        screen.tapPoint(4, 4);  // Black moves; White's byo-yomi runs
        // Each firing takes one second: four of them leave 5 - 4 = 1, shown as 00:01 with one
        // period left. The fifth, below, uses it up and Black wins on time.
        for (int second = 0; second < 4; ++second) _timer->fire();
        QVERIFY(screen.running());
        QCOMPARE(screen.whiteClockText(), QStringLiteral("00:01 (BY 1)"));
        _timer->fire();
        QVERIFY(!screen.running());
        QCOMPARE(screen.statusText(), QStringLiteral("Siyah kazandı (süre)"));
        QTRY_COMPARE(gameOver.count(), 1);
        // A loss on time cannot be taken back, just like a resignation: the black stone stays and
        // the saved record must still become finished.
        screen.undo();
        QCOMPARE(screen.moveCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(stored(screen) && stored(screen)->finished(), kSaveTimeout);
    }

    void bookmarks() {
        LocalGameController screen;
        QSignalSpy messages(&screen, &LocalGameController::messageRequested);
        screen.startNew(settings(9, OpponentType::humanVsHuman, StoneColor::white, GameFormat::teaching));
        QVERIFY(screen.teaching());
        QCOMPARE(screen.title(), QStringLiteral("9×9 · Eğitici"));
        screen.tapPoint(2, 2);
        screen.tapPoint(6, 6);
        screen.markBookmark();
        QCOMPARE(messages.last().at(0).toString(),
                 QStringLiteral("Konum işaretlendi (hamle 2). Şimdi serbestçe deneyebilirsin."));
        // At the bookmarked position itself there is nothing to return to. The button becomes
        // available once play has moved on.
        QVERIFY(!screen.canReturnToBookmark());
        screen.tapPoint(4, 4);
        screen.tapPoint(5, 5);
        QVERIFY(screen.canReturnToBookmark());
        // Drops the moves played since the bookmark, from 4 back to 2. White made move 2, so Black
        // is next.
        screen.returnToBookmark();
        QCOMPARE(screen.moveCount(), 2);
        QCOMPARE(screen.board().stoneAt(4, 4), 0);
        QCOMPARE(screen.board().stoneAt(6, 6), 2);
        QCOMPARE(screen.currentPlayer(), 1);
        // The bookmark stays: try another line and come back again.
        screen.tapPoint(3, 3);
        screen.returnToBookmark();
        QCOMPARE(screen.moveCount(), 2);
        QCOMPARE(screen.board().stoneAt(3, 3), 0);
    }

    void memoryFormatHidesColoursUntilTheEnd() {
        LocalGameController screen;
        screen.startNew(settings(9, OpponentType::humanVsHuman, StoneColor::white, GameFormat::memory));
        QCOMPARE(screen.title(), QStringLiteral("9×9 · Tek Renk Go"));
        QVERIFY(screen.blindActive());
        QCOMPARE(screen.statusText(), QStringLiteral("Beyaz oynayacak"));
        screen.tapPoint(3, 3);
        // The text is the same before and after Black's move, so the status line does not give
        // away whose turn it really is.
        QCOMPARE(screen.statusText(), QStringLiteral("Beyaz oynayacak"));
        QCOMPARE(screen.board().stoneAt(3, 3), 1);  // the rules still see a black stone
        screen.pass();
        screen.pass();
        // Two passes end the game, and with it the hiding: the status changes to the game's own
        // result text.
        QVERIFY(!screen.blindActive());
        QCOMPARE(screen.statusText(), QString::fromStdString(screen.game()->statusText()));
    }

    // The last word of each title doubles as the expected komi in the SGF text, so one column
    // checks both places.
    void titlesSgfAndExportName_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("komi");
        QTest::addColumn<QString>("title");
        QTest::newRow("whole komi with one decimal") << 9 << 7.0 << "9×9 · Komi 7.0";
        QTest::newRow("half komi") << 19 << 6.5 << "19×19 · Komi 6.5";
        QTest::newRow("negative komi") << 13 << -3.0 << "13×13 · Komi -3.0";
    }

    void titlesSgfAndExportName() {
        QFETCH(int, size);
        QFETCH(double, komi);
        QFETCH(QString, title);
        LocalGameController screen;
        NewGameSettings s = settings(size, OpponentType::humanVsHuman);
        s.komi = komi;
        screen.startNew(s);
        QCOMPARE(screen.title(), title);
        const QString sgf = screen.sgfText();
        QVERIFY(!sgf.contains(u'\n'));
        QVERIFY(sgf.startsWith(QStringLiteral("(;GM[1]FF[4]")));
        // section(' ', -1) takes the title's last word. For the first row this looks for
        // SZ[9]KM[7.0]EV[Morvelo oyunu], so the komi must keep its decimal in the file as well.
        QVERIFY(sgf.contains(QStringLiteral("SZ[%1]KM[%2]EV[Morvelo oyunu]").arg(size).arg(title.section(u' ', -1))));
        QCOMPARE(screen.exportFileName(), QStringLiteral("morvelo-") + screen.recordId() + QStringLiteral(".sgf"));
    }

    void resumeFromASavedRecord() {
        // A folder of its own, unlike the shared one, so that front() and the record count below
        // can refer to this game alone.
        QTemporaryDir documents;
        QString id;
        {
            // The scope destroys the first controller before the record is read back, so the test
            // also covers a save still under way when the screen goes. The id is copied out
            // beforehand.
            LocalGameController first;
            first.setDocumentsFolder(documents.path());
            first.startNew(settings(9, OpponentType::humanVsHuman));
            first.tapPoint(2, 2);
            first.tapPoint(6, 6);
            first.tapPoint(2, 6);
            id = first.recordId();
        }
        const GameRepository repository(filesystemPath(documents.path()) / "games");
        // Waits for the last move, because earlier saves hold fewer. SGF writes column then row as
        // letters from a, so the tap at (2, 6) becomes cg.
        QTRY_VERIFY_WITH_TIMEOUT(!repository.loadAll().empty() &&
                                     repository.loadAll().front().sgf().find(";B[cg]") != std::string::npos,
                                 kSaveTimeout);
        const GameRecord saved = repository.loadAll().front();
        QCOMPARE(QString::fromStdString(saved.id()), id);
        QVERIFY(!saved.finished());

        LocalGameController resumed;
        resumed.setDocumentsFolder(documents.path());
        QVERIFY(resumed.resume(GameRecordValue(saved)));
        QCOMPARE(resumed.moveCount(), 3);
        // Three moves were played, so White is next, and the tap at (6, 2) must be written as
        // ;W[gc].
        QCOMPARE(resumed.currentPlayer(), 2);
        QCOMPARE(resumed.board().stoneAt(2, 6), 1);
        resumed.tapPoint(6, 2);
        QTRY_VERIFY_WITH_TIMEOUT(repository.loadAll().front().sgf().find(";W[gc]") != std::string::npos, kSaveTimeout);
        // Continuing a resumed game updates the record it came from; it must not create a second
        // one.
        QCOMPARE(repository.loadAll().size(), size_t(1));
    }

    // A stored two-player game on a finished position, White having passed: Black's pass ends it.
    void openBeforeTheLastPass(LocalGameController& screen, const std::vector<std::string>& rows) {
        // Qt Test calls only slots without parameters, so this one serves as a helper although it
        // stands among the tests. The diagram has White to move, and White's pass leaves the turn
        // to Black.
        GoGame game(9, 7.5, kestrin::testing::setupFromDiagram(rows, StoneColor::white));
        game.pass();
        NewGameSettings twoPlayers = settings(9, OpponentType::humanVsHuman);
        // settings() gives 6.5, so the komi is set again to agree with the 7.5 of the game above.
        twoPlayers.komi = 7.5;
        // The position travels as SGF text, so resume has to rebuild the board and the turn by
        // reading it back.
        const GameRecord record = GameRecord::startNew(twoPlayers).copyWith(false, std::nullopt, SgfWriter::write(game));
        QVERIFY(screen.resume(GameRecordValue(record)));
        QCOMPARE(screen.currentPlayer(), 1);
    }

    void gameOverShowsTheDeadStonesWithoutChangingTheResult_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("findings");
        QTest::addColumn<int>("marks");
        // The status counts every stone as alive, while the findings describe the count without
        // the dead ones. Here White's win by 27.5 would turn into Black's by 5.5, a swing of 33
        // points, and each of the four listed stones gets a marker.
        QTest::newRow("dead white stones in Black's area")
            << 0 << "Beyaz 27.5 puan farkla kazandı"
            << "Yapay zekâya göre ölü taşlar: G7, F3, G3, E2\n"
               "Bunlar alınsaydı Siyah 5.5 puan farkla kazanırdı.\n"
               "Sonuç, tahtadaki bütün taşlar canlı sayılarak verildi."
            << 4;
        QTest::newRow("nothing dead") << 1 << "Beyaz 32.5 puan farkla kazandı"
                                      << "Yapay zekâya göre tahtada ölü taş yok." << 0;
    }

    void gameOverShowsTheDeadStonesWithoutChangingTheResult() {
        QFETCH(int, position);
        QFETCH(QString, status);
        QFETCH(QString, findings);
        QFETCH(int, marks);
        const std::vector<std::string>& rows = position == 0 ? kestrin::testing::kWhiteStonesDeadInBlackArea.rows
                                                             : kestrin::testing::kNothingDead.rows;
        LocalGameController screen;
        openBeforeTheLastPass(screen, rows);
        QSignalSpy gameOver(&screen, &LocalGameController::gameOverRequested);
        // Fetched before the game ends: the same object must go from empty to busy to its
        // findings.
        DeadStoneReview* review = screen.deadStones();
        QVERIFY(review->text().isEmpty());
        screen.pass();
        // The review starts within the pass itself, so the waiting text is there before the event
        // loop runs.
        QVERIFY(review->busy());
        QCOMPARE(review->text(), QStringLiteral("Ölü taşlar değerlendiriliyor…"));
        QTRY_VERIFY_WITH_TIMEOUT(!review->busy(), kTimeout);
        QCOMPARE(review->text(), findings);
        QCOMPARE(review->markers().size(), marks);
        for (const QVariant& colour : review->markers()) QCOMPARE(colour.toString(), DeadStoneReview::kMarkerColor);
        // The result is the count's, every stone alive.
        QCOMPARE(screen.statusText(), status);
        QTRY_COMPARE(gameOver.count(), 1);
        QCOMPARE(gameOver.first().at(0).toString(), status);
    }

    void deadStoneReviewIsDroppedWhenTheEndIsTakenBack() {
        LocalGameController screen;
        openBeforeTheLastPass(screen, kestrin::testing::kTwoDeadChains.rows);
        screen.pass();
        QVERIFY(screen.deadStones()->busy());
        screen.undo();  // the answer still on its way is dropped
        QVERIFY(!screen.deadStones()->busy());
        QVERIFY(screen.deadStones()->text().isEmpty());
        // Blocks until the pool's work is done but does not turn the event loop, so the answer can
        // still be queued afterwards. The wait that follows delivers it; only then do the empty
        // checks prove that a late answer is ignored.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50);  // the finished work's answer is delivered, and dropped
        QVERIFY(screen.deadStones()->text().isEmpty());
        QVERIFY(screen.deadStones()->markers().isEmpty());

        // A resignation is not reviewed.
        screen.resign();
        QVERIFY(!screen.running());
        QVERIFY(!screen.deadStones()->busy());
        QVERIFY(screen.deadStones()->text().isEmpty());
    }

    void resumeRefusesAnUnreadableRecord() {
        nlohmann::ordered_json json = GameRecord::startNew(settings(9, OpponentType::humanVsHuman)).toJson();
        // The rest of the record stays valid, so fromJson accepts it and the failure comes from
        // resume, which returns false and reports through messageRequested.
        json["sgf"] = "kein sgf";
        LocalGameController screen;
        QSignalSpy messages(&screen, &LocalGameController::messageRequested);
        QVERIFY(!screen.resume(GameRecordValue(GameRecord::fromJson(json))));
        // Only the prefix is compared, since the rest of the message describes the particular
        // reading error.
        QVERIFY(messages.last().at(0).toString().startsWith(QStringLiteral("SGF okunamadı: ")));
        QVERIFY(!screen.running());
    }

    void newGameHandicapSetsKomi() {
        NewGameController setup;
        QCOMPARE(setup.komi(), 6.5);
        setup.setHandicap(2);
        QCOMPARE(setup.komi(), 0.5);
        // A komi chosen by hand does not survive a handicap change: the 3 is replaced by 6.5 when
        // the handicap goes back to 0. Any handicap tried here, even a single stone, gives 0.5.
        setup.setKomi(3);
        setup.setHandicap(0);
        QCOMPARE(setup.komi(), 6.5);
        // Out-of-range input is limited rather than refused: 15 stones become 9, and a komi of -12
        // below becomes -10. A level of 7.4 is stored as the whole number 7.
        setup.setHandicap(15);
        QCOMPARE(setup.handicap(), 9);
        setup.setHandicap(1);
        QCOMPARE(setup.komi(), 0.5);
        setup.setAiLevel(7.4);
        QCOMPARE(setup.aiLevel(), 7);
        setup.setKomi(-12);
        QCOMPARE(setup.komi(), -10.0);
    }

    void newGameArguments() {
        NewGameController setup;
        setup.setBoardSize(9);
        setup.setHandicap(2);
        setup.setByoYomiPeriods(3);  // kept, but the switch is off
        QVariantMap arguments = setup.gameArguments(QStringLiteral("Ayşe"));
        QCOMPARE(arguments.value("byoYomiPeriods").toInt(), 0);
        QCOMPARE(arguments.value("mainTimeSeconds").toInt(), 0);
        // Takes the map through the conversion the game screen uses, so the two controllers must
        // agree on keys and value types. The handicap arrives as a list of points, two in this
        // case.
        const NewGameSettings s = LocalGameController::settingsFromArguments(arguments);
        QCOMPARE(s.boardSize, 9);
        QCOMPARE(s.komi, 0.5);
        QCOMPARE(s.handicap.size(), size_t(2));
        QCOMPARE(s.opponent, OpponentType::humanVsAi);
        QCOMPARE(s.aiColor, StoneColor::white);
        QCOMPARE(s.playerName, std::string("Ayşe"));

        // Switching the clock on brings back the three periods set earlier, which were reported as
        // 0 only while it was off.
        setup.setTimed(true);
        arguments = setup.gameArguments(QString());
        QCOMPARE(arguments.value("mainTimeSeconds").toInt(), 20 * 60);
        QCOMPARE(arguments.value("byoYomiSeconds").toInt(), 30);
        QCOMPARE(arguments.value("byoYomiPeriods").toInt(), 3);

        // Two handicap stones: White moves first.
        LocalGameController screen;
        screen.startNew(LocalGameController::settingsFromArguments(setup.gameArguments(QString())));
        QCOMPARE(screen.board().stoneAt(6, 2), 1);
        QCOMPARE(screen.board().stoneAt(2, 6), 1);
        QCOMPARE(screen.currentPlayer(), 2);
        screen.close();
    }

    // A simul's computer board: its tags reach the record, and the record as last saved is
    // offered to the screen below after every move.
    void simulBoardTagsTheRecordAndOffersItAfterEachMove() {
        LocalGameController screen;
        screen.startNew(QVariantMap{{"boardSize", 9}, {"opponent", "humanVsAi"}, {"aiLevel", 2}, {"aiColor", 2},
                                    {"playerName", "Ayşe"}, {"simulSessionId", "s-1"}, {"simulBoardNo", 4}});
        // A record exists before the first move, already carrying the simul tags.
        const GameRecordValue first = screen.currentRecord();
        QVERIFY(!first.isNull());
        QCOMPARE(first.record().simulSessionId(), std::optional<std::string>("s-1"));
        QCOMPARE(first.record().simulBoardNo(), std::optional(4));
        screen.tapPoint(4, 4);
        // Checked without waiting: currentRecord must include the move, (4, 4) written as ee, as
        // soon as tapPoint returns.
        QVERIFY(screen.currentRecord().record().sgf().find("B[ee]") != std::string::npos);
        // Resigns without waiting for the computer's reply to the tap; the record must be finished
        // immediately.
        screen.resign();
        QVERIFY(screen.currentRecord().record().finished());
        screen.close();

        // Board number 0 without a session id means the game belongs to no simul, so both tags
        // stay empty instead of holding a zero.
        const NewGameSettings plain = LocalGameController::settingsFromArguments({{"simulBoardNo", 0}});
        QVERIFY(!plain.simulSessionId && !plain.simulBoardNo);
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it;
// without that include its meta-object code would be missing at link time.
QTEST_MAIN(LocalGameTest)
#include "local_game_test.moc"
