// Screen controllers whose logic needs no storage: the home screen and the demo board; and
// the game clock's interface-thread timer.
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include "core/game_clock.h"
#include "qt_clock_timer.h"
#include "support/board_diagram.h"
#include "ui/screens/demo_board_controller.h"
#include "ui/screens/home_controller.h"

using namespace kestrin;
using kestrin::testing::diagramOf;

namespace {

// Tool numbers passed to setTool. The two colours are also the values that stoneAt returns, where
// 0 is an empty point, so a stone can be compared with kBlack directly.
constexpr int kEraser = 0;
constexpr int kBlack = 1;
constexpr int kWhite = 2;

// The tool travels with the point, so that one data row can change tools between taps.
struct Tap {
    int tool;
    int x;
    int y;
};

// Each tap with its tool, in order.
void applyTaps(DemoBoardController& demo, const std::vector<Tap>& taps) {
    for (const Tap& tap : taps) {
        demo.setTool(tap.tool);
        demo.tapPoint(tap.x, tap.y);
    }
}

// One string for each row of the board, y = 0 first, with x as the index in the string: a black
// stone at x 2, y 1 of a 3×3 board gives "..B" as the second row.
QStringList diagram(const DemoBoardController& demo) {
    QStringList rows;
    for (const std::string& row : diagramOf(demo.board().board())) rows << QString::fromStdString(row);
    return rows;
}

}  // namespace

// QTest keeps the values of a data row in QVariants, so the type must be known to the meta-type
// system. The macro specialises a Qt template and has to stand outside every namespace.
Q_DECLARE_METATYPE(std::vector<Tap>)

class ControllersTest : public QObject {
    Q_OBJECT

private slots:
    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("three words: first and last") << "ali veli can" << "AC";
        QTest::newRow("one word") << "ayşe" << "A";
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("only spaces") << "   \t " << "?";
        QTest::newRow("runs of white space") << "  zeynep \t  kaya  " << "ZK";
        QTest::newRow("non-ASCII initial") << "şule çelik" << "ŞÇ";
        // The emoji takes two UTF-16 units, so cutting the name after its first QChar would leave
        // half a character.
        QTest::newRow("character outside the BMP kept whole") << "😀 mutlu" << "😀M";
    }

    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(HomeController::initialsOf(name), initials);
    }

    void greetingFollowsTheName() {
        HomeController home;
        QSignalSpy changes(&home, &HomeController::nameChanged);
        home.setName(QStringLiteral("Ayşe"));
        QCOMPARE(home.greeting(), QStringLiteral("Merhaba, Ayşe"));
        QCOMPARE(home.initials(), QStringLiteral("A"));
        QCOMPARE(changes.count(), 1);
    }

    void demoTaps_data() {
        QTest::addColumn<std::vector<Tap>>("taps");
        QTest::addColumn<QStringList>("expected");
        // The two taps at (0, 0) cancel out, and only the stone at (2, 1) is left.
        QTest::newRow("black placed, then removed by a second tap")
            << std::vector<Tap>{{kBlack, 0, 0}, {kBlack, 0, 0}, {kBlack, 2, 1}}
            << QStringList{"...", "..B", "..."};
        QTest::newRow("white tool turns a black stone white")
            << std::vector<Tap>{{kBlack, 1, 1}, {kWhite, 1, 1}}
            << QStringList{"...", ".W.", "..."};
        QTest::newRow("eraser empties; erasing an empty point does nothing")
            << std::vector<Tap>{{kBlack, 0, 0}, {kWhite, 2, 2}, {kEraser, 0, 0}, {kEraser, 1, 0}}
            << QStringList{"...", "...", "..W"};
        // White at (1, 1) ends with black stones on all its four neighbours and still stays, since
        // the demo board is for placing stones and not for playing by the rules.
        QTest::newRow("a surrounded stone is not captured")
            << std::vector<Tap>{{kWhite, 1, 1}, {kBlack, 1, 0}, {kBlack, 0, 1}, {kBlack, 2, 1}, {kBlack, 1, 2}}
            << QStringList{".B.", "BWB", ".B."};
        // A 3×3 board has indices 0 to 2, so 3 and -1 are the nearest values outside it on either
        // side.
        QTest::newRow("taps off the board are ignored")
            << std::vector<Tap>{{kBlack, 3, 0}, {kBlack, -1, 2}} << QStringList{"...", "...", "..."};
    }

    void demoTaps() {
        QFETCH(std::vector<Tap>, taps);
        QFETCH(QStringList, expected);
        DemoBoardController demo;
        demo.setBoardSize(3);
        applyTaps(demo, taps);
        QCOMPARE(diagram(demo), expected);
    }

    // Each edit hands the view a new board, leaving the previous one as it was.
    void editsReplaceTheBoard() {
        DemoBoardController demo;
        demo.setBoardSize(9);
        // Attached after setBoardSize, so that only the tap is counted.
        QSignalSpy changes(&demo, &DemoBoardController::boardChanged);
        // A copy taken before the tap. If the edit changed stones that both copies share, the
        // check of `before` at (4, 4) would find a stone there.
        const BoardPosition before = demo.board();
        demo.tapPoint(4, 4);
        QCOMPARE(changes.count(), 1);
        QVERIFY(!(demo.board() == before));
        QCOMPARE(before.stoneAt(4, 4), 0);
        QCOMPARE(demo.board().stoneAt(4, 4), kBlack);
    }

    void clearKeepsTheToolAndTheSize() {
        DemoBoardController demo;
        demo.setBoardSize(13);
        // White differs from the black a new controller starts with, so a clear that reset the
        // tool would be noticed.
        demo.setTool(kWhite);
        demo.tapPoint(5, 5);
        demo.clear();
        QCOMPARE(demo.tool(), kWhite);
        QCOMPARE(demo.boardSize(), 13);
        QCOMPARE(demo.board().board(), GoBoard(13));
        QCOMPARE(demo.title(), QStringLiteral("Gösterim · 13×13"));
    }

    void eraserHasNoPreview() {
        DemoBoardController demo;
        // Read by property name, as a QML binding reads it. The black expected here also proves
        // that the property exists: an unknown name would give an invalid QVariant, whose toInt is
        // 0, the very value expected for the eraser below.
        QCOMPARE(demo.property("previewColor").toInt(), kBlack);
        demo.setTool(kEraser);
        QCOMPARE(demo.property("previewColor").toInt(), 0);
    }

    void setupSgf_data() {
        QTest::addColumn<std::vector<Tap>>("taps");
        QTest::addColumn<QString>("sgf");
        QTest::newRow("empty board")
            << std::vector<Tap>{} << "(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[9])";
        // An SGF point is the column letter and then the row letter, counted from a = 0, so (8, 8)
        // is "ii". Black's list comes first although White was tapped first.
        QTest::newRow("corners")
            << std::vector<Tap>{{kWhite, 8, 8}, {kBlack, 0, 0}}
            << "(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[9]AB[aa]AW[ii])";
        // The points are sorted by row and then by column, whatever the order of the taps: (5, 0)
        // is "fa", then (0, 2) "ac" and (1, 2) "bc". A colour without stones gets no property at
        // all.
        QTest::newRow("row-major order, white only")
            << std::vector<Tap>{{kWhite, 1, 2}, {kWhite, 5, 0}, {kWhite, 0, 2}}
            << "(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[9]AW[fa][ac][bc])";
    }

    void setupSgf() {
        QFETCH(std::vector<Tap>, taps);
        QFETCH(QString, sgf);
        DemoBoardController demo;
        demo.setBoardSize(9);
        applyTaps(demo, taps);
        QCOMPARE(demo.setupSgf(), sgf);
    }

    void exportFileNameAndMessages() {
        DemoBoardController demo;
        // Taken before the name is made, so the milliseconds in the file name cannot be smaller.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^morvelo-gosterim-(\\d+)\\.sgf$")).match(demo.exportFileName());
        QVERIFY(match.hasMatch());
        QVERIFY(match.captured(1).toLongLong() >= before);

        QSignalSpy messages(&demo, &DemoBoardController::messageRequested);
        demo.exportFinished(QStringLiteral("/tmp/a.sgf"));
        demo.exportFailed(QStringLiteral("Dosya yazılamadı: izin yok"));
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("SGF kaydedildi: /tmp/a.sgf"));
        QCOMPARE(messages.at(1).at(0).toString(),
                 QStringLiteral("SGF kaydedilemedi: Dosya yazılamadı: izin yok"));
    }

    // The clock's one-second period comes from the event loop; stopping it stops the count.
    void clockTimerDrivesTheGameClock() {
        int timeouts = 0;
        GameClock clock(0, 1, 1, [] {}, [&timeouts](StoneColor) { ++timeouts; },
                        std::make_unique<QtClockTimer>());
        clock.startTurn(StoneColor::black);
        QCOMPARE(clock.stateFor(StoneColor::black).periodTimeLeft, 1);
        // The macro keeps the event loop running while it waits, and the timer cannot fire without
        // it. Three seconds leave a slow machine room for the one-second period.
        QTRY_COMPARE_WITH_TIMEOUT(timeouts, 1, 3000);
        QVERIFY(!clock.isRunning());
    }
};

QTEST_MAIN(ControllersTest)
#include "controllers_test.moc"
