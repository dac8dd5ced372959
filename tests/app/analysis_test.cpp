// The analysis screen's controller: navigation, the computer's review with its progress,
// the markers of played and preferred points, suggestions and the score chart's taps.
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include "ui/screens/analysis_controller.h"

using namespace kestrin;

namespace {

// Milliseconds, as the QTRY macros expect. It is an upper limit and not a fixed wait: each wait
// ends as soon as its condition holds, so a generous value costs time only when a test fails.
constexpr int kTimeout = 120000;
// A small deep-analysis budget: the controller's logic, not the engine's strength, is tested here.
const engine::DeepAnalysisOptions kQuickDeepAnalysis{400, 2, 1};

// Seven moves with Black first: five stones, a pass by White as move 6, then Black at (3, 5) as
// move 7. The tests rely on these positions: move 1 lies at (2, 2), move 6 has no point and the
// last move does have one, so changing the order here breaks expectations far below.
GoGameValue sampleGame() {
    GoGame game(9, 6.5);
    for (auto [x, y] : {std::pair{2, 2}, {6, 6}, {2, 6}, {6, 2}, {4, 4}}) game.playMove(x, y);
    game.pass();
    game.playMove(3, 5);
    return GoGameValue(std::move(game));
}

// A 320-move 19×19 game, whose review takes long.
GoGameValue longGame() {
    // The formulas give a fixed sequence, so the game is the same on each run. Over 19 steps x
    // takes all 19 columns; the i * 11 / 19 term then shifts y by 11 for the next 19, so 361 steps
    // visit each point once. For example i = 1 gives (7, 3), i = 2 gives (14, 7) and i = 19 gives
    // (0, 11). Points that cannot be played are skipped, and the bound of 1444 steps, four rounds
    // of the board, ends the loop even if 320 moves are not reached.
    GoGame game(19, 7.5);
    for (int i = 0; game.moves().size() < 320 && i < 19 * 19 * 4; ++i) {
        const int x = (i * 7) % 19;
        const int y = (i * 11 / 19 + i * 3) % 19;
        if (game.canPlay(x, y)) game.playMove(x, y);
    }
    return GoGameValue(std::move(game));
}

}  // namespace

// Qt Test runs the private slots as separate tests, and each builds its own controller, so no
// state passes between them. The asynchronous tests share one pattern: start the work, check the
// state that must hold at once, then wait in the event loop until the controller reports the end.
class AnalysisTest : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheFinalPositionAndNavigates() {
        AnalysisController screen;
        screen.setGame(sampleGame());
        // The selection counts moves already played: 0 is the empty board and 7 the final
        // position, so there are eight positions for seven moves.
        QCOMPARE(screen.total(), 7);
        QCOMPARE(screen.selected(), 7);
        QCOMPARE(screen.positionText(), QStringLiteral("7 / 7"));
        QVERIFY(!screen.analysed());
        QVERIFY(screen.markers().isEmpty());
        // Ten steps back from 7 would be -3; the selection has to stop at 0.
        screen.stepBy(-10);
        QCOMPARE(screen.selected(), 0);
        QCOMPARE(screen.board().stoneAt(2, 2), 0);
        screen.stepBy(1);
        QCOMPARE(screen.board().stoneAt(2, 2), 1);
        screen.jumpToEnd();
        QCOMPARE(screen.selected(), 7);
        const QVariantList rows = screen.moveRows();
        QCOMPARE(rows.size(), 7);
        // Rows are indexed from 0, so rows[0] is move 1. Its point (2, 2) reads C7: x = 2 is the
        // third letter, and y counts from the top, giving 9 - 2 = 7.
        QCOMPARE(rows[0].toMap().value("title").toString(), QStringLiteral("Siyah C7"));
        QCOMPARE(rows[5].toMap().value("title").toString(), QStringLiteral("Beyaz Pas"));
        QCOMPARE(rows[5].toMap().value("subtitle").toString(), QString());
        QCOMPARE(screen._moverLabel(2), QStringLiteral("Beyaz"));
        // Position 0 has no move before it, hence no mover to name.
        QCOMPARE(screen._moverLabel(0), QString());
    }

    void analysisReportsProgressThenMarksPlayedAndBestPoints() {
        AnalysisController screen;
        screen.setGame(sampleGame());
        screen.toggleSuggestions();  // not before the analysis
        QVERIFY(!screen.suggestionsShown());
        QList<int> progress;
        // Connected before the run starts so that the first signals are seen too. The signal may
        // come without a new progress value, so a repeat of the last value is not recorded; the
        // list then shows just the changes.
        connect(&screen, &AnalysisController::analysisChanged, &screen, [&] {
            if (progress.isEmpty() || progress.last() != screen.progress()) progress << screen.progress();
        });
        screen.runAnalysis();
        QVERIFY(screen.analysing());
        // Checked before the event loop runs again, so the count must still be 0 of 7.
        QCOMPARE(screen.analyseButtonText(), QStringLiteral("Analiz ediliyor… 0/7"));
        QTRY_VERIFY_WITH_TIMEOUT(screen.analysed(), kTimeout);
        QVERIFY(!screen.analysing());
        QCOMPARE(screen.progress(), 7);
        QCOMPARE(progress.last(), 7);
        // Progress may skip values but must not go back.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QCOMPARE(screen.chartValues().size(), 7);

        const auto& evaluations = *screen.evaluations();
        for (const QVariant& row : screen.moveRows()) {
            const QVariantMap map = row.toMap();
            // The row's number starts at 1, while the evaluations are indexed from 0.
            const MoveEvaluation& e = evaluations[map.value("number").toInt() - 1];
            // The order matters: a loss of 8 or more is a blunder whatever isMistake() says, so a
            // loss of 9 gives "blunder" and not "mistake".
            const QString badge = e.loss >= 8 ? "blunder" : e.isMistake() ? "mistake" : "plain";
            QCOMPARE(map.value("badge").toString(), badge);
            // Losses up to and including 0.5 are treated as none and leave the subtitle empty.
            QCOMPARE(map.value("subtitle").toString().isEmpty(), e.loss <= 0.5);
        }

        // Move 1: its point red, the computer's preferred point green (green wins a tie).
        screen.selectMove(1);
        const MoveEvaluation& first = evaluations[0];
        const QVariantMap marks = screen.markers();
        QVERIFY(first.bestMove.has_value());
        // Markers are keyed by the point's index, x + 9 * y, written as a decimal string; (2, 2)
        // has the key "20".
        QCOMPARE(marks.value(QString::number(first.bestMove->x + 9 * first.bestMove->y)).toString(), QStringLiteral("#43a047"));
        // When the computer prefers the played move, both markers fall on one point and the green
        // one checked above is all there is to see.
        if (first.bestMove != first.move) {
            QCOMPARE(marks.value(QString::number(2 + 9 * 2)).toString(), QStringLiteral("#e53935"));
        }
        QVERIFY(screen.showPlayedLegend());
        screen.selectMove(6);  // the pass: no points, no legend
        QVERIFY(!screen.showPlayedLegend());

        // The chart starts at move 1, not at the empty board, so fraction 0 selects 1 and fraction
        // 1 selects 7. Fractions outside that range, such as -3, go to the nearest end.
        screen.selectChartFraction(0);
        QCOMPARE(screen.selected(), 1);
        screen.selectChartFraction(1);
        QCOMPARE(screen.selected(), 7);
        screen.selectChartFraction(-3);
        QCOMPARE(screen.selected(), 1);
    }

    void suggestionsLoadOnDemand() {
        AnalysisController screen;
        screen.setGame(sampleGame());
        screen.runAnalysis();
        QTRY_VERIFY_WITH_TIMEOUT(screen.analysed(), kTimeout);
        // Going to the start first means that switching suggestions on has no move to work on, so
        // the idle state can be checked before the first load.
        screen.selectMove(0);
        screen.toggleSuggestions();
        QVERIFY(screen.suggestionsShown());
        QCOMPARE(screen.suggestionToggleTip(), QStringLiteral("Hamle önerilerini gizle"));
        QVERIFY(!screen.suggestionsLoading());  // nothing to load at the start
        QCOMPARE(screen.suggestionCaption(), QString());
        screen.stepBy(1);
        QVERIFY(screen.suggestionsLoading());
        QVERIFY(!screen.suggestionLegendVisible());
        QCOMPARE(screen.suggestionCaption(), QStringLiteral("Hamle 1 öncesi — Siyah oynayacak"));
        QCOMPARE(screen.board().stoneAt(2, 2), 0);  // the position before move 1
        QTRY_VERIFY_WITH_TIMEOUT(!screen.suggestionsLoading(), kTimeout);
        const std::vector<ScoredMove>* suggestions = screen.suggestionsFor(1);
        QVERIFY(suggestions && !suggestions->empty());
        const QVariantMap marks = screen.markers();
        // One marker per suggestion and no more: the played move gets no marker of its own in this
        // mode.
        QCOMPARE(marks.size(), int(suggestions->size()));
        // The list is ordered best first, and the front entry is the one drawn green.
        const Point best = suggestions->front().move;
        QCOMPARE(marks.value(QString::number(best.x + 9 * best.y)).toString(), QStringLiteral("#43a047"));
        // Cached: shown at once when coming back.
        screen.stepBy(1);
        screen.stepBy(-1);
        // No event loop runs between stepping back and this check, so a result that had to be
        // delivered by a signal could not have arrived yet.
        QVERIFY(screen.suggestionLegendVisible());
        QCOMPARE(screen.markers(), marks);
    }

    // With nothing to evaluate the analysis must still reach its finished state. A tap on the
    // empty chart has no move to pick and leaves the selection at 0.
    void aGameWithoutMoves() {
        AnalysisController screen;
        screen.setGame(GoGameValue(GoGame(9, 6.5)));
        QCOMPARE(screen.total(), 0);
        QVERIFY(screen.moveRows().isEmpty());
        screen.runAnalysis();
        QTRY_VERIFY_WITH_TIMEOUT(screen.analysed(), kTimeout);
        QVERIFY(screen.chartValues().isEmpty());
        screen.selectChartFraction(0.5);
        QCOMPARE(screen.selected(), 0);
    }

    void resultsAfterClosingAreDropped() {
        AnalysisController screen;
        screen.setGame(sampleGame());
        screen.runAnalysis();
        screen.close();
        // Waiting for the pool blocks without handling events. The short qWait afterwards runs the
        // event loop, so a result posted by a worker is delivered before the check that it was
        // ignored.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(100);
        QVERIFY(!screen.analysed());
    }

    // A review of a long game takes many seconds; closing the screen ends its work within
    // about one move's evaluation instead.
    void closingStopsTheReview() {
        AnalysisController screen;
        screen.setGame(longGame());
        QCOMPARE(screen.total(), 320);
        screen.runAnalysis();
        // Some progress proves that the review is under way, so that close() interrupts running
        // work and not a task still waiting to start.
        QTRY_VERIFY_WITH_TIMEOUT(screen.progress() > 0, kTimeout);
        screen.close();
        // waitForDone returns false if a task still runs after three seconds, which is what fails
        // the test.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(3000));
        QTest::qWait(100);
        QVERIFY(!screen.analysed());
    }

    void deepAnalysisReportsProgressThenShowsItsOwnView() {
        AnalysisController screen;
        screen.setGame(sampleGame());
        screen.setDeepAnalysisOptions(kQuickDeepAnalysis);
        // Taken before the deep analysis so that the later comparison shows its results did not
        // leak into the plain rows.
        const QVariantList plainRows = screen.moveRows();
        QList<double> progress;
        connect(&screen, &AnalysisController::deepAnalysisChanged, &screen, [&] {
            if (progress.isEmpty() || progress.last() != screen.deepProgress()) progress << screen.deepProgress();
        });
        screen.runDeepAnalysis();
        QVERIFY(screen.deepAnalysing());
        QCOMPARE(screen.deepProgressText(), QStringLiteral("Derin analiz ediliyor… %0"));
        QTRY_VERIFY_WITH_TIMEOUT(screen.deepAnalysed(), kTimeout);
        QVERIFY(!screen.deepAnalysing());
        // Deep progress is a fraction from 0 to 1, unlike the move count of the other review.
        QCOMPARE(progress.last(), 1.0);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));

        // The deep view opens by itself, on the final position with its ownership.
        QVERIFY(screen.deepView());
        QVERIFY(screen.chartShown());
        QCOMPARE(screen.chartValues().size(), 7);
        const engine::DeepAnalysis& deep = *screen.deepAnalysis();
        QCOMPARE(screen.chartValues().last().toDouble(), deep.moves.back().after.blackScore);
        QVERIFY(!screen.territory().isNull());
        QVERIFY(screen.ownershipSummary().startsWith(QStringLiteral("Son konum tahmini: ")));
        const QVariantList rows = screen.moveRows();
        QCOMPARE(rows.size(), 7);
        for (const QVariant& row : rows) {
            const QVariantMap map = row.toMap();
            const engine::DeepMoveEvaluation& e = deep.moves[map.value("number").toInt() - 1];
            // From 3 up to just under 8 points is a mistake, and 8 or more a blunder; a loss of
            // 5.2 gives "mistake".
            const QString badge = e.scoreLoss >= 8 ? "blunder" : e.scoreLoss >= 3 ? "mistake" : "plain";
            QCOMPARE(map.value("badge").toString(), badge);
            const QString subtitle = map.value("subtitle").toString();
            // Both losses must be small for an empty subtitle. A score loss of 0.3 with a win rate
            // loss of 0.02 still gets one, beginning with 0.3 points.
            QCOMPARE(subtitle.isEmpty(), e.scoreLoss <= 0.5 && e.winRateLoss < 0.005);
            if (!subtitle.isEmpty()) {
                QVERIFY(subtitle.startsWith(QStringLiteral("Kayıp: %1 puan").arg(QString::number(e.scoreLoss, 'f', 1))));
            }
        }
        QCOMPARE(rows[5].toMap().value("title").toString(), QStringLiteral("Beyaz Pas"));
        const engine::DeepMoveEvaluation& last = deep.moves.back();
        const QVariantMap marks = screen.markers();
        // Move 7 is a stone at (3, 5), so last.move holds a value and the key is 3 + 9 * 5 = 48.
        QCOMPARE(marks.value(QString::number(last.move->x + 9 * last.move->y)).toString(),
                 last.bestMove == last.move ? QStringLiteral("#43a047") : QStringLiteral("#e53935"));
        screen.stepBy(-1);
        QVERIFY(screen.territory().isNull());  // the ownership belongs to the final position
        screen.selectChartFraction(0);
        QCOMPARE(screen.selected(), 1);

        // Back to the other review: its rows, no chart before its own analysis.
        screen.setDeepView(false);
        QCOMPARE(screen.moveRows(), plainRows);
        QVERIFY(!screen.chartShown());
        QVERIFY(screen.markers().isEmpty());
        // Even on the final position the plain view shows no ownership, although the deep result
        // is still held.
        screen.jumpToEnd();
        QVERIFY(screen.territory().isNull());
        screen.runDeepAnalysis();  // computed once per screen
        QVERIFY(!screen.deepAnalysing());
    }

    void cancellingTheDeepAnalysisKeepsNothingAndAllowsANewRun() {
        AnalysisController screen;
        screen.setGame(longGame());
        screen.runDeepAnalysis();  // the full budget: minutes for this game
        // Cancelling has to hit a run that has already reported something, otherwise the reset to
        // 0 below would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(screen.deepProgress() > 0, kTimeout);
        screen.cancelDeepAnalysis();
        QVERIFY(!screen.deepAnalysing());
        QCOMPARE(screen.deepProgress(), 0.0);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(kTimeout));  // the workers stopped early
        QTest::qWait(100);
        QVERIFY(!screen.deepAnalysed());

        // The same controller is used again on purpose: a cancelled run must not block the next
        // one, nor leave old results for the new game.
        screen.setGame(sampleGame());
        screen.setDeepAnalysisOptions(kQuickDeepAnalysis);
        screen.runDeepAnalysis();
        QTRY_VERIFY_WITH_TIMEOUT(screen.deepAnalysed(), kTimeout);
    }

    void deepResultsAfterClosingAreDropped() {
        AnalysisController screen;
        screen.setGame(sampleGame());
        screen.setDeepAnalysisOptions(kQuickDeepAnalysis);
        screen.runDeepAnalysis();
        screen.close();
        QVERIFY(!screen.deepAnalysing());
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(100);
        QVERIFY(!screen.deepAnalysed());
    }
};

// Supplies main() with the application object that the event loop waits and queued signals above
// depend on.
QTEST_MAIN(AnalysisTest)
#include "analysis_test.moc"
