// The tsumego screens' controllers: attempts on built-in and generated problems, automatic
// replies, retry and the next-problem button.
#include <QSignalSpy>
#include <QtTest>

#include "support/board_diagram.h"
#include "ui/screens/tsumego_controller.h"
#include "ui/screens/tsumego_list_controller.h"

using namespace kestrin;

namespace {

// Taps points on TsumegoController as a user would and checks the returned result, the board, the
// message and the advance button. Built-in problems are opened by index and compared with fixed
// texts and diagrams; generated ones differ, so their moves are read from the problem's own
// solution tree. An attempt ends solved or failed, and from then on taps are ignored until retry()
// or the next problem. The constants are the result and category enums as the plain integers the
// controller works with.
constexpr int kCorrect = static_cast<int>(TsumegoAttemptResult::correct);
constexpr int kWrong = static_cast<int>(TsumegoAttemptResult::wrong);
constexpr int kContinuing = static_cast<int>(TsumegoAttemptResult::continuing);
constexpr int kIgnored = -1;
constexpr int kLadder = static_cast<int>(TsumegoCategory::ladder);

std::vector<std::string> diagram(const TsumegoController& screen) {
    return testing::diagramOf(screen.board().board());
}

// Plays the correct line of the current problem from the start, the replies left to the
// session; returns the results of the user's moves.
QList<int> playCorrectLine(TsumegoController& screen) {
    QList<int> results;
    const TsumegoSolutionNode* node = &screen.session().problem().root;
    // At the top of each pass, node is the position on the board with the user to move. The tree
    // belongs to the controller's current problem, so these pointers hold only while that problem
    // stays open.
    while (!node->isLeaf()) {
        const auto move = std::find_if(node->children.begin(), node->children.end(),
                                       [](const TsumegoSolutionNode& child) { return !child.isAutoReply; });
        // Happens when the children are all replies but not a single one, so the tree alone does
        // not tell which was played. The list then ends early, and the caller notices through
        // solved().
        if (move == node->children.end()) break;
        results << screen.tapPoint(*move->x, *move->y);
        // The session has already answered within tapPoint(), so the walk steps over the single
        // forced replies to reach the user's next turn.
        node = &*move;
        while (node->children.size() == 1 && node->children.front().isAutoReply) node = &node->children.front();
    }
    return results;
}

}  // namespace

class TsumegoScreenTest : public QObject {
    Q_OBJECT

private slots:
    void listShowsCategoriesAndTheCollection() {
        TsumegoListController list;
        QStringList chips;
        for (const QVariant& chip : list.trainingCategories()) chips << chip.toMap().value("label").toString();
        QCOMPARE(chips, (QStringList{"Yakalama", "Merdiven", "Yaşam-Ölüm"}));
        const QVariantList problems = list.problems();
        QCOMPARE(problems.size(), 3);
        QCOMPARE(problems[0].toMap().value("title").toString(), QString("İlk Yakalama"));
        QCOMPARE(problems[0].toMap().value("details").toString(), QString("Yakalama · Başlangıç · 5×5"));
        QCOMPARE(problems[2].toMap().value("details").toString(), QString("Yaşam-Ölüm · Orta · 4×4"));
    }

    void rightMoveSolvesAndCaptures() {
        TsumegoController screen;
        screen.openBuiltIn(0);
        QCOMPARE(screen.title(), QString("İlk Yakalama"));
        QVERIFY(!screen.advanceEnabled());
        QCOMPARE(screen.advanceText(), QString("Tamamlandı"));

        // Column 2, row 3, counted from 0: the last free neighbour of the white stone at (2, 2).
        // The empty centre in the diagram below shows that it was captured.
        QCOMPARE(screen.tapPoint(2, 3), kCorrect);
        QVERIFY(screen.solved());
        QCOMPARE(screen.messageTone(), QString("solved"));
        QCOMPARE(screen.message(), QString("Doğru! Beyaz taşın son nefesini kapattınız, taş yakalandı."));
        QCOMPARE(diagram(screen), (std::vector<std::string>{".....", "..B..", ".B.B.", "..B..", "....."}));
        QVERIFY(screen.advanceEnabled());

        // Solved: further taps are ignored and the board stays.
        const BoardPosition solvedBoard = screen.board();
        QCOMPARE(screen.tapPoint(0, 0), kIgnored);
        QVERIFY(screen.board() == solvedBoard);
        // 0 means that no stone is previewed, as no further move is accepted; in an open attempt
        // this is the colour to play.
        QCOMPARE(screen.previewColor(), 0);

        QSignalSpy closing(&screen, &TsumegoController::closeRequested);
        // A solved built-in problem asks for the screen to be closed, whereas a generated one
        // moves on to another problem.
        screen.advance();
        QCOMPARE(closing.count(), 1);
    }

    // Qt Test pairs this table with the function of the same name without "_data" and runs that
    // once per row. The first column is the index given to openBuiltIn().
    void wrongMovesFailUntilRetry_data() {
        QTest::addColumn<int>("problem");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("message");
        const QString notInTree = "Bu doğru hamle değil. \"Tekrar Dene\" ile baştan başlayabilirsiniz.";
        QTest::newRow("legal move outside the tree") << 0 << 3 << 3 << notInTree;
        QTest::newRow("escape problem, wrong side") << 1 << 2 << 0 << notInTree;
        QTest::newRow("life and death, not the vital point") << 2 << 0 << 0 << notInTree;
    }

    void wrongMovesFailUntilRetry() {
        QFETCH(int, problem);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, message);
        TsumegoController screen;
        screen.openBuiltIn(problem);
        const std::vector<std::string> start = diagram(screen);

        QCOMPARE(screen.tapPoint(x, y), kWrong);
        QVERIFY(screen.failed());
        QCOMPARE(screen.messageTone(), QString("failed"));
        QCOMPARE(screen.message(), message);
        // The wrong stone does not stay on the board, even before retry(); only the failed state
        // has to be cleared.
        QCOMPARE(diagram(screen), start);
        QCOMPARE(screen.tapPoint(x, y), kIgnored);
        QVERIFY(!screen.advanceEnabled());  // "Tamamlandı" waits for a solution

        screen.retry();
        QVERIFY(!screen.failed());
        QVERIFY(screen.message().isEmpty());
        QVERIFY(screen.acceptsTaps());
        QCOMPARE(diagram(screen), start);
    }

    void ladderRepliesComeAtOnce() {
        TsumegoController screen;
        screen.openGenerated(kLadder);
        QVERIFY(screen.hasNextProblem());
        QCOMPARE(screen.advanceText(), QString("Yeni Problem"));
        // A generated problem can be skipped unsolved, unlike a built-in one, whose button waits
        // for the solution.
        QVERIFY(screen.advanceEnabled());

        const TsumegoSolutionNode& atari = screen.session().problem().root.children.front();
        QVERIFY(!atari.isLeaf());
        const TsumegoSolutionNode& escape = atari.children.front();
        QVERIFY(escape.isAutoReply);
        // No event loop runs between this tap and the checks below, so White's escape must be on
        // the board when tapPoint() returns, with Black to play again.
        QCOMPARE(screen.tapPoint(*atari.x, *atari.y), kContinuing);
        QCOMPARE(screen.board().stoneAt(*escape.x, *escape.y), static_cast<int>(StoneColor::white));
        QCOMPARE(screen.previewColor(), static_cast<int>(StoneColor::black));
        QCOMPARE(screen.messageTone(), QString("info"));
    }

    void nextProblemAfterSolvingAGeneratedOne() {
        TsumegoController screen;
        screen.openGenerated(kLadder);
        // A copy, since advance() replaces the problem it is read from.
        const std::string firstId = screen.session().problem().id;
        const QList<int> results = playCorrectLine(screen);
        // An empty list would mean that the problem offered no move to play.
        QVERIFY(!results.isEmpty());
        QVERIFY(screen.solved());
        QCOMPARE(screen.advanceText(), QString("Sıradaki Problem"));

        QSignalSpy problemChanged(&screen, &TsumegoController::problemChanged);
        QSignalSpy closing(&screen, &TsumegoController::closeRequested);
        screen.advance();
        QCOMPARE(problemChanged.count(), 1);
        QCOMPARE(closing.count(), 0);
        QVERIFY(screen.session().problem().id != firstId);
        QCOMPARE(screen.session().problem().category, TsumegoCategory::ladder);
        QVERIFY(!screen.solved());
        QVERIFY(screen.acceptsTaps());
        QCOMPARE(screen.advanceText(), QString("Yeni Problem"));
    }

    void everyCategoryGeneratesASolvableProblem() {
        for (const TsumegoCategory category :
             {TsumegoCategory::capture, TsumegoCategory::lifeAndDeath, TsumegoCategory::ladder}) {
            TsumegoController screen;
            screen.openGenerated(static_cast<int>(category));
            playCorrectLine(screen);
            // Generated problems vary, so the id in the failure message tells which one could not
            // be solved.
            QVERIFY2(screen.solved(), screen.session().problem().id.c_str());
        }
    }
};

// Creates only a QCoreApplication, which is enough because the controllers are tested without a
// window.
QTEST_GUILESS_MAIN(TsumegoScreenTest)
#include "tsumego_screen_test.moc"
