// Computer opponents beyond the nine levels: the GTP protocol values, external engines as
// real processes (GNU Go and small script engines that misbehave), the engines kept in the
// preferences, and the local game screen playing against the strong engine and GNU Go.
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app_environment.h"
#include "core/sgf_writer.h"
#include "engines/computer_player.h"
#include "engines/external_engine.h"
#include "engines/gtp_computer_player.h"
#include "engines/gtp_engine.h"
#include "engines/gtp_protocol.h"
#include "storage/game_repository.h"
#include "ui/screens/local_game_controller.h"
#include "ui/screens/new_game_controller.h"
#include "ui/screens/settings_controller.h"

using namespace kestrin;

// Lets a ComputerMove be held in a QVariant. Like every use of this macro it stands outside the
// namespaces.
Q_DECLARE_METATYPE(kestrin::ComputerMove)

namespace {

// In milliseconds. The waits end as soon as their condition holds, so the full minute is spent
// only when something fails.
constexpr int kTimeout = 60000;

// A GTP engine in a few lines of shell: it accepts every command, and answers genmove (or
// play, when `refusePlay`) with `genmoveAction`, a shell command.
QString writeScriptEngine(const QString& folder, const QString& name, const QString& genmoveAction,
                          bool refusePlay = false) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Both places are filled by a single arg call, so a percent sign in the inserted command is
    // not taken for another place. The doubled backslashes reach the script as \n, which printf
    // turns into line ends; a GTP reply ends with an empty line. The loop also ends when its input
    // is closed, because read then fails.
    file.write(QStringLiteral(
                   "#!/bin/sh\n"
                   "while read -r command rest; do\n"
                   "  case \"$command\" in\n"
                   "    genmove) %1 ;;\n"
                   "    play) %2 ;;\n"
                   "    quit) printf '= \\n\\n'; exit 0 ;;\n"
                   "    *) printf '= \\n\\n' ;;\n"
                   "  esac\n"
                   "done\n")
                   .arg(genmoveAction,
                        refusePlay ? QStringLiteral("printf '? illegal move\\n\\n'") : QStringLiteral("printf '= \\n\\n'"))
                   .toUtf8());
    // Closing writes out what is still buffered, and it must come before the script is run: Linux
    // can refuse to execute a file that is open for writing.
    file.close();
    // A newly created file has no execute permission, and without it the process could not be
    // started.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

// The outcome of one request: `move` is set when the player chose one, otherwise `error` holds the
// failure or the note that nothing came in time.
struct Answer {
    std::optional<ComputerMove> move;
    QString error;
};

// Asks `player` once and waits for its answer.
Answer ask(ComputerPlayer& player, const GoGame& game, StoneColor color, int moveSeconds = 1) {
    // Static, so that the numbers go on rising over all calls and players. A late answer to an
    // earlier request then carries another number and is ignored.
    static quint64 request = 0;
    const quint64 mine = ++request;
    Answer answer;
    bool answered = false;
    // The two lambdas write to locals of this function. Destroying `context` on return disconnects
    // them, and since it is declared after those locals it goes first, so a later signal cannot
    // reach variables that are gone.
    QObject context;
    QObject::connect(&player, &ComputerPlayer::moveChosen, &context, [&](quint64 r, const ComputerMove& move) {
        // The comma joins both assignments under the one `if`; split into two statements,
        // `answered` would be set by foreign requests too.
        if (r == mine) answer.move = move, answered = true;
    });
    QObject::connect(&player, &ComputerPlayer::failed, &context, [&](quint64 r, const QString& error) {
        if (r == mine) answer.error = error, answered = true;
    });
    ThinkingTime time;
    time.moveSeconds = moveSeconds;
    // Asked only after both connections are made, so that an answer or failure signalled during
    // the call itself is heard as well.
    player.requestMove(mine, game, color, time);
    if (!QTest::qWaitFor([&] { return answered; }, kTimeout)) answer.error = QStringLiteral("(no answer)");
    return answer;
}

// Whatever is not a play is entered as a pass, a resignation included, so a caller that must tell
// them apart checks the kind first.
void play(GoGame& game, const ComputerMove& move) {
    if (move.kind == ComputerMove::Kind::play) {
        game.playMove(move.point.x, move.point.y);
    } else {
        game.pass();
    }
}

// Empty when GNU Go is not found, which the tests turn into a skip. Level 1 keeps its thinking
// short; the strength of the moves does not matter here.
std::optional<ExternalEngineConfig> gnuGo() {
    auto config = ExternalEngineStore::detectGnuGo();
    if (config) config->arguments << QStringLiteral("--level") << QStringLiteral("1");
    return config;
}

}  // namespace

class EnginesTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the class for the settings and the script engines, so each script
    // needs a file name of its own. The folder is deleted together with the test object.
    QTemporaryDir _folder;

    // Replaces the whole stored list; an empty one removes every engine. Controllers that have
    // already read the list need a reload to notice.
    void storeEngines(const QList<ExternalEngineConfig>& engines) {
        QSettings settings;
        ExternalEngineStore::save(settings, engines);
    }

private slots:
    void initTestCase() {
        // Preferences go to a throwaway folder, never the user's.
        QCoreApplication::setOrganizationName(QStringLiteral("MorveloEnginesTest"));
        // Must come before the first QSettings object is made, since setPath does not affect
        // existing ones. QtTest runs initTestCase ahead of init and all the tests, which ensures
        // that.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, _folder.path() + "/settings");
    }

    // QtTest calls this before each test function and each data row, so engines stored by one do
    // not turn up in the lists of the next.
    void init() { storeEngines({}); }

    void vertices() {
        // Every point of each size goes to text and back. 25 is the widest board that single
        // letters allow, because GTP leaves out I.
        for (int size : {9, 13, 19, 25}) {
            for (int i = 0; i < size * size; ++i) {
                const Point p{i % size, i / size};
                QCOMPARE(gtp::parseVertex(gtp::vertexText(p, size), size), std::optional(p));
            }
        }
        // GTP counts rows from the bottom while y counts from the top, so on 19×19 y 0 is row 19
        // and y 18 is row 1. The column letters skip I: x 7 is H and x 8 is J.
        QCOMPARE(gtp::vertexText({0, 0}, 19), std::string("A19"));
        QCOMPARE(gtp::vertexText({8, 18}, 19), std::string("J1"));
        QCOMPARE(gtp::parseVertex("j1", 19), std::optional(Point{8, 18}));
        for (const char* bad : {"I5", "A0", "A20", "Z1", "", "pass", "A1x", "T"}) {
            QVERIFY2(!gtp::parseVertex(bad, 19), bad);
        }
    }

    void repliesAndGeneratedMoves() {
        // Holds a line that is no reply, a success numbered 1, a failure and the beginning of a
        // third reply. Each takeReply removes the reply it returns from the buffer, so the next
        // call finds the following one; the number is not part of the text.
        std::string buffer = "noise the engine printed\n=1 D4\n\n? unknown command\n\n= ";
        auto first = gtp::takeReply(buffer);
        QVERIFY(first && first->success);
        QCOMPARE(first->text, std::string("D4"));
        auto second = gtp::takeReply(buffer);
        QVERIFY(second && !second->success);
        QCOMPARE(second->text, std::string("unknown command"));
        QVERIFY(!gtp::takeReply(buffer));  // not complete yet
        // The incomplete "= " had to stay in the buffer when nothing was returned: only together
        // with this rest does it make the reply "resign".
        buffer += "resign\n\n";
        QCOMPARE(gtp::takeReply(buffer)->text, std::string("resign"));

        using Kind = ComputerMove::Kind;
        QCOMPARE(gtp::parseGeneratedMove("PASS", 9), std::optional(ComputerMove{Kind::pass, {}}));
        QCOMPARE(gtp::parseGeneratedMove("Resign", 9), std::optional(ComputerMove{Kind::resign, {}}));
        // Surrounding spaces and lower case are accepted. On 9×9 the column E is x 4, and row 5 is
        // y 9 - 5 = 4.
        QCOMPARE(gtp::parseGeneratedMove(" e5 ", 9), std::optional(ComputerMove{Kind::play, {4, 4}}));
        QVERIFY(!gtp::parseGeneratedMove("K10", 9));
        QVERIFY(!gtp::parseGeneratedMove("banana", 9));
    }

    // GNU Go as a real process: it answers, follows the game move by move, and is given the
    // whole game again after an undo.
    void gnuGoPlaysAndFollowsUndo() {
        const auto config = gnuGo();
        if (!config) QSKIP("GNU Go is not installed");
        GtpComputerPlayer player(*config);
        // Two handicap stones for Black, which is why White has the first move.
        GoGame game(9, 6.5, {{2, 6}, {6, 2}});
        QCOMPARE(game.currentPlayer(), StoneColor::white);
        // The engine answers for both colours in turn. The same player object is used throughout,
        // so it has to follow a game that grows by one move between requests.
        for (int turn = 0; turn < 4; ++turn) {
            const Answer answer = ask(player, game, game.currentPlayer());
            QVERIFY2(answer.move, qPrintable(answer.error));
            // Only a play has a point, and the replay below reads the coordinates of the moves it
            // copies, so a pass or resignation must not get into this game.
            QCOMPARE(answer.move->kind, ComputerMove::Kind::play);
            QVERIFY(game.canPlay(answer.move->point.x, answer.move->point.y));
            play(game, *answer.move);
        }
        // Take back two moves: the engine's board must follow (its answer must be legal in
        // the shorter game, and a stale board would see an occupied point as free or not).
        GoGame shorter(9, 6.5, {{2, 6}, {6, 2}});
        // Replays all but the last two moves. Written as i + 2 < size because size - 2 would wrap
        // around in unsigned arithmetic for a list shorter than two.
        for (std::size_t i = 0; i + 2 < game.moves().size(); ++i) {
            shorter.playMove(*game.moves()[i].x, *game.moves()[i].y);
        }
        const Answer again = ask(player, shorter, shorter.currentPlayer());
        QVERIFY2(again.move, qPrintable(again.error));
        // In the shorter game a pass or resignation is accepted as an answer too; just a play has
        // a point to check.
        if (again.move->kind == ComputerMove::Kind::play) {
            QVERIFY(shorter.canPlay(again.move->point.x, again.move->point.y));
        }
    }

    void gnuGoRefusesABadCommand() {
        const auto config = gnuGo();
        if (!config) QSKIP("GNU Go is not installed");
        GtpEngine engine(*config);
        std::optional<gtp::Reply> refused, accepted;
        // Z99 is no point on any GTP board, so the command must be refused. The next one is sent
        // without waiting for that.
        engine.send(QStringLiteral("play b Z99"), [&](const gtp::Reply& r) { refused = r; });
        engine.send(QStringLiteral("name"), [&](const gtp::Reply& r) { accepted = r; });
        // Waiting for the second reply is enough: GTP engines answer in the order of the commands,
        // so the refusal has arrived by then.
        QVERIFY(QTest::qWaitFor([&] { return accepted.has_value(); }, kTimeout));
        QVERIFY(refused && !refused->success);
        QVERIFY(accepted->success);
        QCOMPARE(accepted->text, std::string("GNU Go"));
        // A refused command is an ordinary reply and not a failure of the engine, which goes on
        // answering.
        QVERIFY(!engine.hasFailed());
    }

    void misbehavingEnginesFailWithATurkishSentence_data() {
        QTest::addColumn<QString>("genmove");
        QTest::addColumn<bool>("refusePlay");
        QTest::addColumn<QString>("expected");
        QTest::newRow("garbage move") << "printf '= banana\\n\\n'" << false << "Bozuk anlaşılmaz bir hamle gönderdi: \"banana\"";
        // A1 is a good vertex, but the test has already put a black stone there, so the move can
        // be read and is still against the rules.
        QTest::newRow("illegal move") << "printf '= A1\\n\\n'" << false << "Bozuk kural dışı bir hamle önerdi: A1";
        QTest::newRow("exits") << "exit 3" << false << "Bozuk beklenmedik biçimde kapandı (çıkış kodu 3).";
        // $$ is the process number of the shell running the script, so the script ends itself by a
        // signal. That is reported as a crash and not with an exit code.
        QTest::newRow("crashes") << "kill -SEGV $$" << false << "Bozuk çöktü.";
        // The engine's error output is kept, and its last line is added to the message about the
        // exit.
        QTest::newRow("last words") << "echo 'cannot load model' >&2; exit 1" << false
                                    << "Bozuk beklenmedik biçimde kapandı (çıkış kodu 1). Motorun son iletisi: cannot load model";
        // C3 would be a legal answer, so the error can come only from the refused play command,
        // which passes on Black's stone at A1 before any move is asked for.
        QTest::newRow("refuses play") << "printf '= C3\\n\\n'" << true
                                      << "Bozuk \"play b A1\" komutunu kabul etmedi: illegal move";
    }

    void misbehavingEnginesFailWithATurkishSentence() {
        QFETCH(QString, genmove);
        QFETCH(bool, refusePlay);
        QFETCH(QString, expected);
        // The row's tag makes the file name unique, with hyphens for spaces: "illegal move" gives
        // engine-illegal-move.sh.
        const QString program = writeScriptEngine(_folder.path(), QStringLiteral("engine-%1.sh").arg(QTest::currentDataTag()).replace(' ', '-'),
                                                  genmove, refusePlay);
        GtpComputerPlayer player({QStringLiteral("Bozuk"), program, {}, false});
        GoGame game(9, 6.5);
        game.playMove(0, 8);  // A1, so that an engine answering A1 answers an occupied point
        const Answer answer = ask(player, game, StoneColor::white);
        QVERIFY(!answer.move);
        QCOMPARE(answer.error, expected);
        // A failed engine is started afresh at the next request and given the whole game.
        const Answer retried = ask(player, game, StoneColor::white);
        // The same sentence again, and not a complaint about an engine that is no longer running,
        // shows that the second request really started a new process.
        QCOMPARE(retried.error, expected);
    }

    void aProgramThatCannotRunIsReported() {
        GtpComputerPlayer missing({QStringLiteral("Yok"), _folder.path() + "/no-such-engine", {}, false});
        QCOMPARE(ask(missing, GoGame(9, 6.5), StoneColor::black).error,
                 QStringLiteral("Yok başlatılamadı: program bulunamadı (%1/no-such-engine).").arg(_folder.path()));
        // An engine with a name but no program stands for one that is no longer in the settings.
        // It gets a message of its own, since there is no path to show.
        GtpComputerPlayer removed({QStringLiteral("Silinen"), {}, {}, false});
        QCOMPARE(ask(removed, GoGame(9, 6.5), StoneColor::black).error,
                 QStringLiteral("Silinen adında bir motor ayarlarda bulunamadı."));
    }

    // The settings text is split into an argument list and never reaches a shell: what looks
    // like a second command stays an argument.
    void argumentsAreAListNotAShellLine() {
        // Spaces separate the arguments and double quotes hold one together, so the path with a
        // space is a single argument without its quotes. The semicolon, the tilde and $(x) come
        // through as plain text.
        const QStringList split =
            ExternalEngineStore::splitArguments(QStringLiteral("gtp -model \"/ağlar/en iyi.bin.gz\" ; rm -rf ~ $(x)"));
        QCOMPARE(split, (QStringList{"gtp", "-model", "/ağlar/en iyi.bin.gz", ";", "rm", "-rf", "~", "$(x)"}));
        QCOMPARE(ExternalEngineStore::splitArguments(ExternalEngineStore::joinArguments(split)), split);
        // An argument that contains quotes itself: joining has to mark them so that splitting
        // gives back one argument and not two.
        const QStringList quoted{"say \"hi\""};
        QCOMPARE(ExternalEngineStore::splitArguments(ExternalEngineStore::joinArguments(quoted)), quoted);

        // This file would appear if a shell ever read the argument text, because "touch" would
        // then run as a command of its own.
        const QString marker = _folder.path() + "/injected";
        const QString echo = writeScriptEngine(_folder.path(), "echo-args.sh", "printf '= pass\\n\\n'");
        GtpComputerPlayer player({QStringLiteral("Yankı"), echo, ExternalEngineStore::splitArguments("; touch " + marker), false});
        // A default ComputerMove is a pass, which is what the script answers. The comparison also
        // proves that the engine ran with those arguments; otherwise the missing marker file would
        // mean nothing.
        QCOMPARE(ask(player, GoGame(9, 6.5), StoneColor::black).move, std::optional(ComputerMove{}));
        QVERIFY(!QFile::exists(marker));
    }

    void enginesAreKeptInThePreferences() {
        const QString program = writeScriptEngine(_folder.path(), "kept.sh", "printf '= pass\\n\\n'");
        {
            // The block destroys the first controller before the second is made, so what the
            // second shows can only come from the stored preferences. The spaces around the name
            // are dropped, and the quoted "9 9" is kept as one argument.
            SettingsController settings;
            QVERIFY(settings.addEngine(QStringLiteral(" Yerel "), program, QStringLiteral("--level \"9 9\"")));
            QCOMPARE(settings.addError(), QString());
        }
        SettingsController reopened;
        QSettings preferences;
        const QList<ExternalEngineConfig> stored = ExternalEngineStore::load(preferences);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0], (ExternalEngineConfig{"Yerel", program, {"--level", "9 9"}, false}));
        // A detected GNU Go is listed before the user's own engines, so the last entry is the
        // added one whether or not GNU Go is installed.
        QCOMPARE(reopened.engines().last().toMap().value("name").toString(), QStringLiteral("Yerel"));
        QCOMPARE(reopened.engines().last().toMap().value("commandLine").toString(), program + " --level \"9 9\"");

        const bool gnuGoInstalled = ExternalEngineStore::detectGnuGo().has_value();
        QCOMPARE(reopened.engines().size(), gnuGoInstalled ? 2 : 1);
        if (gnuGoInstalled) QVERIFY(reopened.engines().first().toMap().value("detected").toBool());

        reopened.removeEngine(QStringLiteral("Yerel"));
        // `preferences` was made before the removal and still sees it: QSettings objects for the
        // same file share their contents within a process.
        QCOMPARE(ExternalEngineStore::load(preferences).size(), 0);
    }

    void enginesThatCannotBeAddedSayWhy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("error");
        QTest::newRow("no name") << "  " << "/bin/sh" << "Motorun bir adı olmalı.";
        // The name belongs to the built-in strong engine. Upper and lower case do not count, here
        // or against the stored name in the next row.
        QTest::newRow("strong engine's name") << "güçlü" << "/bin/sh" << "\"güçlü\" adında bir motor zaten var.";
        QTest::newRow("taken") << "İLK" << "/bin/sh" << "\"İLK\" adında bir motor zaten var.";
        QTest::newRow("no program") << "Yeni" << "" << "Motorun programı belirtilmeli.";
        QTest::newRow("missing program") << "Yeni" << "/yok/motor" << "Program bulunamadı ya da çalıştırılamıyor: /yok/motor";
        QTest::newRow("not on the path") << "Yeni" << "no-such-engine-xyz" << "Program bulunamadı ya da çalıştırılamıyor: no-such-engine-xyz";
        // One character over the limit of 60. Like the other rows about names it gives a program
        // that exists, so the complaint must be about the name.
        QTest::newRow("too long") << QString(61, 'a') << "/bin/sh" << "Motorun adı en çok 60 karakter olabilir.";
    }

    void enginesThatCannotBeAddedSayWhy() {
        QFETCH(QString, name);
        QFETCH(QString, program);
        QFETCH(QString, error);
        // Stored for every row after init has emptied the list; the row "taken" collides with it.
        storeEngines({{QStringLiteral("İlk"), QStringLiteral("/bin/sh"), {}, false}});
        SettingsController settings;
        const int before = static_cast<int>(settings.engines().size());
        QVERIFY(!settings.addEngine(name, program, {}));
        QCOMPARE(settings.addError(), error);
        // Compared with the count taken before the attempt, since a detected GNU Go may be in the
        // list as well.
        QCOMPARE(settings.engines().size(), before);
    }

    void newGameOffersTheStrongAndExternalEngines() {
        storeEngines({{QStringLiteral("Yerel"), QStringLiteral("/bin/sh"), {}, false}});
        NewGameController choices;
        const bool gnuGoInstalled = ExternalEngineStore::detectGnuGo().has_value();
        // The order matters because an opponent is chosen by its index: the levels at 0, the
        // strong engine at 1, then GNU Go where it is installed, then the user's engines.
        QStringList expected{"Seviyeler", "Güçlü"};
        if (gnuGoInstalled) expected << "GNU Go";
        expected << "Yerel";
        QCOMPARE(choices.opponentEngines(), expected);
        // With the levels chosen the kind stays empty, which tells a level's game from one against
        // an engine.
        QCOMPARE(choices.gameArguments("Ayşe").value("engineKind").toString(), QString());

        choices.setOpponentEngine(1);
        // Above the limit, so the arguments carry the maximum instead, which the comparison with
        // settingsFromArguments shows to be 60.
        choices.setEngineMoveSeconds(99);
        QVariantMap arguments = choices.gameArguments("Ayşe");
        QCOMPARE(arguments.value("engineKind").toString(), QStringLiteral("strong"));
        QCOMPARE(arguments.value("engineMoveSeconds").toInt(), NewGameController::kMaxEngineMoveSeconds);
        QCOMPARE(LocalGameController::settingsFromArguments(arguments).computerEngine,
                 std::optional(ComputerEngineChoice{ComputerEngineChoice::Kind::strong, "Güçlü", 60}));

        // The added engine is the last entry, at index 2 or 3 depending on GNU Go.
        choices.setOpponentEngine(static_cast<int>(expected.size()) - 1);
        arguments = choices.gameArguments("Ayşe");
        QCOMPARE(arguments.value("engineKind").toString(), QStringLiteral("external"));
        QCOMPARE(arguments.value("engineName").toString(), QStringLiteral("Yerel"));

        // The engine is removed in the settings meanwhile: the choice falls back to the levels.
        storeEngines({});
        choices.reloadEngines();
        QCOMPARE(choices.opponentEngine(), 0);
    }

    // The strong engine, hopelessly behind on 9×9 (White walls off every column), passes or
    // resigns; the game then ends properly and the record says so.
    void strongEngineGivesUpAHopelessGame() {
        QTemporaryDir documents;
        NewGameSettings settings;
        settings.boardSize = 9;
        settings.opponent = OpponentType::humanVsAi;
        settings.aiColor = StoneColor::black;
        settings.playerName = "Ayşe";
        settings.computerEngine = ComputerEngineChoice{ComputerEngineChoice::Kind::strong, "Güçlü", 1};
        GoGame game(9, 6.5);
        // Black passes and White plays each time, 27 pairs in all, which fills columns 2, 4 and 6.
        // No two passes follow each other, so the game is not ended on the way, and after White's
        // last stone it is the turn of Black, the engine.
        for (int x : {2, 4, 6}) {
            for (int y = 0; y < 9; ++y) {
                game.pass();
                game.playMove(x, y);
            }
        }
        // A new record for these settings whose SGF is replaced by the prepared game, so that the
        // controller resumes in the middle of it.
        GameRecord record = GameRecord::startNew(settings).copyWith(false, std::nullopt, SgfWriter::write(game));
        QCOMPARE(record.blackName(), std::string("Güçlü"));

        LocalGameController controller;
        controller.setDocumentsFolder(documents.path());
        QVERIFY(controller.resume(GameRecordValue(record)));
        // First waits for the thinking to begin. Without this the next wait, for its end, could
        // succeed before the engine had been asked at all.
        QVERIFY(QTest::qWaitFor([&] { return controller.thinking(); }, kTimeout));
        QCOMPARE(controller.statusText(), QStringLiteral("Güçlü düşünüyor…"));
        QVERIFY(QTest::qWaitFor([&] { return !controller.thinking(); }, kTimeout));
        // A resignation has already ended the game. A pass has not: the player's own pass is then
        // the second in a row and ends it. White wins either way.
        if (controller.running()) {
            QVERIFY(controller.game()->moves().back().isPass());
            controller.pass();
        }
        QVERIFY(!controller.running());
        QCOMPARE(controller.game()->winner(), std::optional(StoneColor::white));
        QVERIFY(controller.record()->finished());
        QCOMPARE(controller.record()->computerEngine(), settings.computerEngine);
        controller.close();
    }

    // A game against GNU Go from the new-game screen's arguments: GNU Go answers, the record
    // names it, and an undo gives it the shorter game.
    void gameAgainstGnuGo() {
        if (!ExternalEngineStore::detectGnuGo()) QSKIP("GNU Go is not installed");
        QTemporaryDir documents;
        NewGameController choices;
        choices.setBoardSize(9);
        // Index 2 is GNU Go only where it is installed, hence the skip above and the check of the
        // name below.
        choices.setOpponentEngine(2);
        QCOMPARE(choices.opponentEngines().value(2), QStringLiteral("GNU Go"));
        LocalGameController controller;
        controller.setDocumentsFolder(documents.path());
        controller.startNew(choices.gameArguments(QStringLiteral("Ayşe")));
        QCOMPARE(controller.record()->whiteName(), std::string("GNU Go"));
        // GNU Go may already stand on a point the test would like: the first free one is played.
        const auto playFirstFree = [&controller](std::initializer_list<Point> candidates) {
            const int before = controller.moveCount();
            for (const Point p : candidates) {
                // A tap on an occupied point adds no move, so a higher move count is the sign that
                // this one was played.
                controller.tapPoint(p.x, p.y);
                if (controller.moveCount() > before) return true;
            }
            return false;
        };
        for (int turn = 0; turn < 2; ++turn) {
            // Four candidates are enough: by the second turn at most two of them are taken, one by
            // the player's first move and one by the answer to it.
            QVERIFY(playFirstFree({Point{2, 2}, Point{6, 6}, Point{6, 2}, Point{2, 6}}));
            QVERIFY(QTest::qWaitFor([&] { return controller.humanTurn() && !controller.thinking(); }, kTimeout));
            QVERIFY2(controller.computerError().isEmpty(), qPrintable(controller.computerError()));
        }
        QCOMPARE(controller.moveCount(), 4);
        // Undo takes back the engine's answer together with the player's move, from four moves to
        // two, so the player is to move again.
        controller.undo();
        QCOMPARE(controller.moveCount(), 2);
        QVERIFY(playFirstFree({Point{6, 2}, Point{2, 6}, Point{6, 6}}));
        // The two moves left, the player's new one and the engine's answer to the shorter game
        // make four.
        QVERIFY(QTest::qWaitFor([&] { return controller.moveCount() == 4 && !controller.thinking(); }, kTimeout));
        QVERIFY2(controller.computerError().isEmpty(), qPrintable(controller.computerError()));
        controller.close();
    }

    // An engine that crashes mid-game: the error is shown, nothing of the game is lost, and
    // the record's level plays on.
    void aFailedEngineLeavesTheGameToContinueAgainstTheLevel() {
        QTemporaryDir documents;
        // The exit is the answer to genmove only. The script accepts everything before it, so the
        // engine starts normally and dies when its first move is asked for.
        const QString program = writeScriptEngine(_folder.path(), "dies.sh", "exit 3");
        storeEngines({{QStringLiteral("Ölümlü"), program, {}, false}});
        NewGameController choices;
        choices.setBoardSize(9);
        // The user's engines come last in the list, so this picks the script with or without GNU
        // Go.
        choices.setOpponentEngine(static_cast<int>(choices.opponentEngines().size()) - 1);
        LocalGameController controller;
        controller.setDocumentsFolder(documents.path());
        QSignalSpy failures(&controller, &LocalGameController::computerFailed);
        controller.startNew(choices.gameArguments(QStringLiteral("Ayşe")));
        // The player's stone makes it the engine's turn, and that request is the one that kills
        // it.
        controller.tapPoint(4, 4);
        QVERIFY(failures.wait(kTimeout));
        QCOMPARE(controller.computerError(), QStringLiteral("Ölümlü beklenmedik biçimde kapandı (çıkış kodu 3)."));
        QVERIFY(controller.running());
        // Only the player's stone: the failed answer has added nothing and removed nothing.
        QCOMPARE(controller.moveCount(), 1);
        QVERIFY(!controller.thinking());

        controller.continueAgainstLevel();
        QVERIFY(QTest::qWaitFor([&] { return controller.moveCount() == 2 && !controller.thinking(); }, kTimeout));
        QCOMPARE(controller.computerError(), QString());
        // Going on against the level drops the engine from the record, and White's name changes
        // from the engine to the level.
        QCOMPARE(controller.record()->computerEngine(), std::nullopt);
        QCOMPARE(controller.record()->whiteName(), std::string("Yapay Zeka (5 kyu)"));
        controller.close();

        GameRepository repository(filesystemPath(documents.path()) / "games");
        // Reads the saved files through a repository of its own and tries again until both moves
        // are there, which allows for a write that ends after close. The single record shows that
        // changing the opponent continued the same game and did not save a second one.
        QVERIFY(QTest::qWaitFor([&] {
            const auto records = repository.loadAll();
            return records.size() == 1 && records[0].toGoGame().moves().size() == 2;
        }, kTimeout));
    }
};

// Runs with a QCoreApplication, so no display is needed; its event loop is what delivers the
// signals of the engine processes.
QTEST_GUILESS_MAIN(EnginesTest)
#include "engines_test.moc"
