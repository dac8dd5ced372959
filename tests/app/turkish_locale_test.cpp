// The application under a Turkish locale, as on a Linux desktop set to Turkish: the process
// runs with LC_ALL=tr_TR.UTF-8 and the application object sets the C locale from it, so
// printf-style formatting would write "74,5". Every number that reaches a text, an SGF file
// or a record file must still be written with a point. Set-up positions (a GNU Go position
// file) are taken through the same screens: import, review, analysis, resume and undo.
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "app_environment.h"
#include "core/scoring.h"
#include "core/sgf_game_loader.h"
#include "core/sgf_parser.h"
#include "sgf_file_access.h"
#include "storage/game_repository.h"
#include "ui/screens/analysis_controller.h"
#include "ui/screens/local_game_controller.h"
#include "ui/screens/my_games_controller.h"

using namespace kestrin;

namespace {

constexpr int kTimeout = 60000;

// Selects tr_TR.UTF-8 through the environment, as a Turkish desktop session does. When the
// machine lacks the compiled locale it is built from the Debian "locales" sources into
// `folder`, which LOCPATH then names. Returns why the locale is unavailable, or nothing.
QString enterTurkishLocale(const QTemporaryDir& folder) {
    qputenv("LC_ALL", "tr_TR.UTF-8");
    const auto available = [] {
        const bool found = std::setlocale(LC_ALL, "") != nullptr;
        std::setlocale(LC_ALL, "C");
        return found;
    };
    if (available()) return {};
    const QByteArray target = QFile::encodeName(folder.path()) + "/tr_TR.UTF-8";
    const QByteArray command = "localedef -i tr_TR -f UTF-8 '" + target + "' >/dev/null 2>&1";
    if (!folder.isValid() || std::system(command.constData()) != 0) {
        return QStringLiteral("tr_TR.UTF-8 is not installed and localedef could not build it "
                              "(Debian package locales)");
    }
    qputenv("LOCPATH", QFile::encodeName(folder.path()));
    return available() ? QString() : QStringLiteral("tr_TR.UTF-8 built by localedef does not load");
}

QString unavailableReason;

QString dataFile(const char* name) {
    return QStringLiteral(MORVELO_TEST_DATA_DIR "/sgf/") + QLatin1String(name);
}

GoGame loadFile(const char* name) {
    return SgfGameLoader::loadMainLine(SgfParser::parse(SgfFileAccess::readText(dataFile(name)).toStdString()));
}

// Every stone of `board` as the screen shows it.
bool showsBoard(const BoardPosition& shown, const GoBoard& board) {
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            if (shown.stoneAt(x, y) != static_cast<int>(board.at(x, y))) return false;
        }
    }
    return true;
}

}  // namespace

class TurkishLocaleTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _documents;

    std::optional<GameRecord> stored(const QString& id) const {
        for (GameRecord& record : GameRepository(filesystemPath(_documents.path()) / "games").loadAll()) {
            if (QString::fromStdString(record.id()) == id) return std::move(record);
        }
        return std::nullopt;
    }

private slots:
    void initTestCase() {
        if (!unavailableReason.isEmpty()) QSKIP(qPrintable(unavailableReason));
        // The premise: the application object has put the process under the Turkish locale.
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
        char printed[16];
        std::snprintf(printed, sizeof printed, "%.1f", 74.5);
        QCOMPARE(QByteArray(printed), QByteArray("74,5"));
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    }

    void scoredGameTextsSgfAndRecordFile() {
        LocalGameController screen;
        screen.setDocumentsFolder(_documents.path());
        QSignalSpy gameOver(&screen, &LocalGameController::gameOverRequested);
        screen.startNew(QVariantMap{{"boardSize", 9}, {"komi", 6.5}, {"opponent", "humanVsHuman"}});
        QCOMPARE(screen.title(), QStringLiteral("9×9 · Komi 6.5"));
        screen.tapPoint(4, 4);
        screen.pass();
        screen.pass();
        const QString status = QStringLiteral("Siyah 74.5 puan farkla kazandı");
        QCOMPARE(screen.statusText(), status);
        QTRY_COMPARE(gameOver.count(), 1);
        QCOMPARE(gameOver.at(0).at(0).toString(), status);
        const QString sgf = screen.sgfText();
        QVERIFY2(sgf.contains(QStringLiteral("KM[6.5]")) && sgf.contains(QStringLiteral("RE[B+74.5]")), qPrintable(sgf));

        const QString id = screen.recordId();
        QTRY_VERIFY_WITH_TIMEOUT(stored(id) && stored(id)->finished(), kTimeout);
        QFile file(QDir(_documents.path()).filePath(QStringLiteral("games/") + id + QStringLiteral(".json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray json = file.readAll();
        QVERIFY2(json.contains("\"komi\":6.5,"), json.constData());
        // The record's result is the compact text, whose comma is the Turkish form by design.
        QVERIFY2(json.contains("\"resultText\":\"Siyah +74,5 puan\""), json.constData());
        QVERIFY2(json.contains("KM[6.5]") && json.contains("RE[B+74.5]"), json.constData());

        const GameRecord record = *stored(id);
        QCOMPARE(record.komi(), 6.5);
        const GoGame reloaded = record.toGoGame();
        QCOMPARE(reloaded.komi(), 6.5);
        QCOMPARE(reloaded.margin(), std::optional(74.5));
        QCOMPARE(QString::fromStdString(reloaded.statusText()), status);
    }

    void sgfNumbersAreReadWithAPoint() {
        const GoGame game = SgfGameLoader::loadMainLine(SgfParser::parse("(;SZ[9]KM[0.5]RE[W+12.5])"));
        QCOMPARE(game.komi(), 0.5);
        QCOMPARE(game.margin(), std::optional(12.5));
        QCOMPARE(QString::fromStdString(game.statusText()), QStringLiteral("Beyaz 12.5 puan farkla kazandı"));
    }

    // GNU Go's position (black and white setup stones, White to play) imported, reviewed,
    // exported, then continued and taken back on the game screen: no stone is lost.
    void importedPositionKeepsEveryStone() {
        const GoGame expected = loadFile("gnugo_position_9x9.sgf");
        QVERIFY(!expected.whiteSetup().empty());
        MyGamesController games;
        games.setDocumentsFolder(_documents.path());
        QTRY_VERIFY_WITH_TIMEOUT(!games.loading(), kTimeout);
        // Earlier cases stored games in the same folder, possibly within the same second:
        // the imported record is the history row that was not there before.
        QStringList earlierIds;
        for (const QVariant& row : games.historyRows()) earlierIds << row.toMap().value("id").toString();
        QSignalSpy reviewed(&games, &MyGamesController::reviewRequested);
        games.importText(SgfFileAccess::readText(dataFile("gnugo_position_9x9.sgf")));
        QTRY_COMPARE_WITH_TIMEOUT(reviewed.count(), 1, kTimeout);

        AnalysisController review;
        review.setGame(reviewed.at(0).at(0).value<GoGameValue>());
        QVERIFY(showsBoard(review.board(), expected.board()));

        const auto importedId = [&] {
            for (const QVariant& row : games.historyRows()) {
                const QString id = row.toMap().value("id").toString();
                if (!earlierIds.contains(id)) return id;
            }
            return QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!importedId().isEmpty(), kTimeout);
        const QString id = importedId();
        QVERIFY(games.exportText(id).contains(QStringLiteral("AW[db][fb]")));

        LocalGameController screen;
        screen.setDocumentsFolder(_documents.path());
        const GameRecord imported = *stored(id);
        QVERIFY(screen.resume(GameRecordValue(imported.copyWith(false, std::nullopt, imported.sgf()))));
        QCOMPARE(screen.title(), QStringLiteral("9×9 · Komi 7.0"));
        QVERIFY(showsBoard(screen.board(), expected.board()));
        QCOMPARE(screen.currentPlayer(), static_cast<int>(StoneColor::white));
        screen.tapPoint(0, 0);
        QCOMPARE(screen.moveCount(), 1);
        const QString sgf = screen.sgfText();
        QVERIFY2(sgf.contains(QStringLiteral("KM[7.0]")) && sgf.contains(QStringLiteral("PL[W];W[aa]")),
                 qPrintable(sgf));
        screen.undo();
        QCOMPARE(screen.moveCount(), 0);
        QVERIFY(showsBoard(screen.board(), expected.board()));
        QCOMPARE(screen.currentPlayer(), static_cast<int>(StoneColor::white));
        QTRY_VERIFY_WITH_TIMEOUT(stored(id) && stored(id)->toGoGame().board() == expected.board() &&
                                     stored(id)->toGoGame().moves().empty(),
                                 kTimeout);
    }

    // The analysis replays a set-up position from its setup stones, White first.
    void analysisOfASetupPosition() {
        const GoGame game = loadFile("problem_white_first.sgf");
        AnalysisController screen;
        screen.setGame(GoGameValue(game));
        screen.runAnalysis();
        QTRY_VERIFY_WITH_TIMEOUT(screen.analysed(), kTimeout);
        const auto& evaluations = *screen.evaluations();
        QCOMPARE(evaluations.size(), game.moves().size());
        for (size_t i = 0; i < evaluations.size(); ++i) {
            QCOMPARE(evaluations[i].color, game.moves()[i].color);
            QCOMPARE(evaluations[i].scoreAfter, AreaScoring::score(game.moves()[i].boardAfter, game.komi()).scoreDiff);
        }
        for (const QVariant& row : screen.moveRows()) {
            const QString subtitle = row.toMap().value("subtitle").toString();
            QVERIFY2(!subtitle.contains(u','), qPrintable(subtitle));
        }
    }
};

int main(int argc, char* argv[]) {
    const QTemporaryDir localeFolder;
    unavailableReason = enterTurkishLocale(localeFolder);
    QGuiApplication app(argc, argv);
    TurkishLocaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "turkish_locale_test.moc"
