// The list of the user's games: tabs, filter, opening, export names, deletion and SGF
// import, against records in a temporary documents folder.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app_environment.h"
#include "core/sgf_parser.h"
#include "core/sgf_writer.h"
#include "sgf_file_access.h"
#include "storage/game_repository.h"
#include "ui/screens/my_games_controller.h"
#include "varkande/varkande_engine.h"

using namespace kestrin;

namespace {

// Starts an unfinished 9×9 record. The AI level and rank label are filled in for both opponent
// types, so a test picks only the opponent. Tests that save two of these records rely on each call
// giving its own id.
GameRecord newRecord(OpponentType opponent) {
    NewGameSettings s;
    s.boardSize = 9;
    s.opponent = opponent;
    s.aiLevel = 3;
    s.aiRankLabel = "10 kyu";
    s.playerName = "Ayşe";
    return GameRecord::startNew(s);
}

// Reads one field from each row, in list order. Comparing the result with a QStringList checks the
// number of rows and their order along with the values. A key that a row lacks gives an empty
// string, so a mistyped key fails the comparison.
QStringList column(const QVariantList& rows, const char* key) {
    QStringList values;
    for (const QVariant& row : rows) values << row.toMap().value(QLatin1String(key)).toString();
    return values;
}

// A row of "online_games" between Ayşe (black, the inviter) and Mert, with `changes` applied.
QString onlineRow(const nlohmann::json& changes = nlohmann::json::object()) {
    // The tests look at this row as "u-ayse", who is then both the inviter and black. Left
    // unchanged it is a running game with black to move and two moves in its SGF; tests count on
    // that number when the game is reviewed.
    nlohmann::json row = {
        {"id", "g1"}, {"board_size", 9}, {"komi", 6.5}, {"black_user_id", "u-ayse"}, {"white_user_id", "u-mert"},
        {"black_username", "Ayşe"}, {"white_username", "Mert"}, {"inviter_id", "u-ayse"}, {"status", "active"},
        {"sgf", "(;GM[1]FF[4]SZ[9]KM[6.5];B[ee];W[cc])"}, {"current_turn", "black"},
        {"updated_at", "2026-03-05T09:07:00"},
    };
    // Replaces or adds top-level keys and leaves the others alone: {"status": "invited"} turns the
    // running game into an invitation by Ayşe, and an empty object changes nothing.
    row.update(changes);
    // The row is wrapped in an array because the screen reads a list of rows, not a single one.
    return QString::fromStdString(nlohmann::json::array({row}).dump());
}

// The state of a new 9×9 variant game without moves. Going through text gives a plain
// nlohmann::json whatever JSON type the engine returns, so it can be nested in the changes for a
// row.
nlohmann::json variantState() {
    return nlohmann::json::parse(VarkandeEngine(GoGame(9, 6.5)).toJson().dump());
}

}  // namespace

// Local tests save records through _repository into a temporary folder, point a new screen at that
// folder with openOn, and then read its rows or the signals caught by a QSignalSpy. Online tests
// hand the screen JSON rows through previewOnline instead and need neither folder nor network. A
// new folder for each test keeps records from leaking into the next one.
class MyGamesTest : public QObject {
    Q_OBJECT

private:
    // Declared before _repository so that it is destroyed after it; destroying the QTemporaryDir
    // deletes the folder with its records.
    std::unique_ptr<QTemporaryDir> _documents;
    std::unique_ptr<GameRepository> _repository;

    // Loading goes on in the background after the folder is set, so records must be saved before
    // this call and rows read after it. On a timeout the macro returns from this helper alone; the
    // calling test runs on, already marked as failed.
    void openOn(MyGamesController& screen) {
        screen.setDocumentsFolder(_documents->path());
        QTRY_VERIFY_WITH_TIMEOUT(!screen.loading(), 60000);
    }

private slots:
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row it adds. Renaming one of the two without the other breaks the pair.
    void onlineRowsShowStatusAndActions_data();
    void onlineRowsShowStatusAndActions();
    void openingOnlineRows_data();
    void openingOnlineRows();
    void onlineTabWithoutABackend();

    // Qt Test calls this before each test function and also before each data row.
    void init() {
        _documents = std::make_unique<QTemporaryDir>();
        // The subfolder must be the one the screen looks in below its documents folder; with
        // another name the saved records would not show up in the tabs.
        _repository = std::make_unique<GameRepository>(filesystemPath(_documents->path()) / "games");
    }

    void emptyTabsShowTheirTexts() {
        MyGamesController screen;
        // A screen counts as loading before it has a folder. openOn depends on this: if the flag
        // started as false, its wait could end before anything was read.
        QVERIFY(screen.loading());
        openOn(screen);
        QCOMPARE(screen.runningEmptyText(),
                 QStringLiteral("Devam eden bir oyunun yok.\nAna ekrandan \"Yeni Oyun\" ile başla."));
        QCOMPARE(screen.historyEmptyText(), QStringLiteral("Henüz biten (ya da içe aktarılan) bir oyunun yok."));
    }

    void runningAndFinishedRecordsGoToTheirTabs() {
        const GameRecord running = newRecord(OpponentType::humanVsAi);
        GoGame game(9, 6.5);
        // Black is to move on a new board, so it is black who resigns and the result reads "Beyaz
        // +Terk", a win for white.
        game.resign();
        // The first argument marks the record as finished, which sends it to the history tab; the
        // result text and the SGF come from the same game, so they agree.
        const GameRecord finished = newRecord(OpponentType::humanVsHuman).copyWith(true, game.compactResultText(), SgfWriter::write(game));
        _repository->save(running);
        _repository->save(finished);

        MyGamesController screen;
        openOn(screen);
        QCOMPARE(screen.runningRows().size(), 1);
        const QVariantMap row = screen.runningRows().front().toMap();
        QCOMPARE(row.value("result").toString(), QStringLiteral("Devam ediyor"));
        // The AI's name is put together from a fixed text and the record's rank label, here "10
        // kyu".
        QCOMPARE(row.value("whiteName").toString(), QStringLiteral("Yapay Zeka (10 kyu)"));
        QCOMPARE(row.value("size").toString(), QStringLiteral("9×9"));
        QCOMPARE(row.value("type").toString(), QStringLiteral("Standart"));
        QCOMPARE(row.value("openTip").toString(), QStringLiteral("Devam et"));
        // The record is made during the run, so its time is not known beforehand; only the form
        // dd.mm.yyyy hh:mm is checked.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$")).match(row.value("date").toString()).hasMatch());
        QCOMPARE(column(screen.historyRows(), "result"), QStringList{QStringLiteral("Beyaz +Terk")});
        QCOMPARE(column(screen.historyRows(), "openTip"), QStringList{QStringLiteral("İncele")});
        // A tab that has rows gives an empty string here, so the text can only appear in place of
        // the list.
        QCOMPARE(screen.runningEmptyText(), QString());
    }

    // Follows the filter through its changes: the first name sets it, a different name replaces
    // it, and the same name again clears it.
    void filterByPlayerName() {
        _repository->save(newRecord(OpponentType::humanVsAi));
        _repository->save(newRecord(OpponentType::humanVsHuman));
        MyGamesController screen;
        openOn(screen);
        QCOMPARE(screen.runningRows().size(), 2);
        screen.toggleFilter(QStringLiteral("Ayşe"));
        QCOMPARE(screen.playerFilter(), QStringLiteral("Ayşe"));
        // Comparing the whole column shows both that one of the two rows is left and that its
        // black player is the one asked for.
        QCOMPARE(column(screen.runningRows(), "blackName"), QStringList{QStringLiteral("Ayşe")});
        // The history tab has no records at all: its own empty text, not the filter's.
        QCOMPARE(screen.historyEmptyText(), QStringLiteral("Henüz biten (ya da içe aktarılan) bir oyunun yok."));
        screen.toggleFilter(QStringLiteral("Kimse"));
        // This tab does have records and only the filter hides them, so the text names the filter
        // instead of saying that there are no games.
        QCOMPARE(screen.runningEmptyText(), QStringLiteral("\"Kimse\" ile bir oyun bulunamadı."));
        screen.toggleFilter(QStringLiteral("Kimse"));
        QCOMPARE(screen.playerFilter(), QString());
        QCOMPARE(screen.runningRows().size(), 2);
    }

    void openingResumesOrReviews() {
        const GameRecord running = newRecord(OpponentType::humanVsHuman);
        GoGame game(9, 6.5);
        game.playMove(2, 2);
        game.pass();
        // The second pass in a row ends the game, which gives it a result to store.
        game.pass();
        const GameRecord finished = newRecord(OpponentType::humanVsHuman).copyWith(true, game.compactResultText(), SgfWriter::write(game));
        _repository->save(running);
        _repository->save(finished);
        MyGamesController screen;
        QSignalSpy resumed(&screen, &MyGamesController::resumeRequested);
        QSignalSpy reviewed(&screen, &MyGamesController::reviewRequested);
        openOn(screen);
        screen.openRecord(QString::fromStdString(running.id()));
        QCOMPARE(resumed.count(), 1);
        // The signal carries the record itself, so the receiver can resume the game without
        // loading it again.
        QCOMPARE(resumed.at(0).at(0).value<GameRecordValue>().record().id(), running.id());
        screen.openRecord(QString::fromStdString(finished.id()));
        QCOMPARE(reviewed.count(), 1);
        // Passes count as moves: one stone and two passes make three. The number also shows that
        // the passes survive being written to SGF and read back.
        QCOMPARE(reviewed.at(0).at(0).value<GoGameValue>().game().moves().size(), size_t(3));
    }

    void aRecordWhoseSgfCannotBeReadStaysListed() {
        // A new record holds a readable SGF, so the text is spoiled in its JSON form. fromJson
        // takes it as it is; the SGF is not parsed until the record is opened.
        nlohmann::ordered_json json = newRecord(OpponentType::humanVsHuman).toJson();
        json["sgf"] = "bozuk";
        const GameRecord broken = GameRecord::fromJson(json);
        _repository->save(broken);
        MyGamesController screen;
        QSignalSpy messages(&screen, &MyGamesController::messageRequested);
        QSignalSpy resumed(&screen, &MyGamesController::resumeRequested);
        openOn(screen);
        screen.openRecord(QString::fromStdString(broken.id()));
        QCOMPARE(resumed.count(), 0);
        QString parserMessage;
        // The expected text is taken from the parser itself, so rewording a parser message does
        // not break this test.
        try {
            SgfParser::parse("bozuk");
        } catch (const SgfParseException& e) {
            parserMessage = QString::fromUtf8(e.what());
        }
        // If the parser accepted the text, parserMessage would stay empty and the comparison below
        // would be made with the bare prefix.
        QVERIFY(!parserMessage.isEmpty());
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("SGF okunamadı: ") + parserMessage);
        // Failing to open a record must not remove it from the list, since its file is still
        // there.
        QCOMPARE(screen.runningRows().size(), 1);
    }

    void exportNameAndText() {
        const GameRecord record = newRecord(OpponentType::humanVsHuman);
        _repository->save(record);
        MyGamesController screen;
        QSignalSpy messages(&screen, &MyGamesController::messageRequested);
        openOn(screen);
        const QString id = QString::fromStdString(record.id());
        QCOMPARE(MyGamesController::exportFileName(id), QStringLiteral("morvelo-") + id + QStringLiteral(".sgf"));
        // The name must pass through the file name cleaning unchanged, or the file offered to the
        // user would differ from the one the screen names.
        QCOMPARE(SgfFileAccess::suggestedFileName(MyGamesController::exportFileName(id)),
                 MyGamesController::exportFileName(id));
        // The export is the stored SGF, character for character.
        QCOMPARE(screen.exportText(id), QString::fromStdString(record.sgf()));
        // The path is only repeated in the message; the test writes no such file.
        screen.exportFinished(QStringLiteral("/tmp/a.sgf"));
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("SGF kaydedildi: /tmp/a.sgf"));
    }

    void deleteRemovesTheRecord() {
        const GameRecord kept = newRecord(OpponentType::humanVsHuman);
        const GameRecord removed = newRecord(OpponentType::humanVsHuman);
        _repository->save(kept);
        _repository->save(removed);
        MyGamesController screen;
        openOn(screen);
        screen.deleteRecord(QString::fromStdString(removed.id()));
        // The row goes once the deletion has run in the background, so its going is waited for.
        QTRY_COMPARE_WITH_TIMEOUT(screen.runningRows().size(), 1, 60000);
        QCOMPARE(column(screen.runningRows(), "id"), QStringList{QString::fromStdString(kept.id())});
        // Reads the folder again through the test's own repository: the record must be gone from
        // the disk and not only from the list.
        QCOMPARE(_repository->loadAll().size(), size_t(1));
    }

    void importOfANonSgfFileShowsTheParserMessage() {
        // The name ends in .sgf on purpose; it is the content that decides whether the import
        // works.
        const QString path = QDir(_documents->path()).filePath(QStringLiteral("notlar.sgf"));
        SgfFileAccess::writeText(path, QStringLiteral("Bu bir SGF dosyası değil."));
        MyGamesController screen;
        QSignalSpy messages(&screen, &MyGamesController::messageRequested);
        QSignalSpy reviewed(&screen, &MyGamesController::reviewRequested);
        openOn(screen);
        // Turns the importing flag on before there is any text. The flag stays on until importText
        // has done its work or importCancelled is called.
        screen.beginImport();
        QVERIFY(screen.importing());
        screen.importText(SgfFileAccess::readText(path));
        // The text is parsed in the background, and the flag goes off after a failure as well;
        // otherwise the screen would stay in its importing state.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.importing(), 60000);
        QString parserMessage;
        try {
            SgfParser::parse("Bu bir SGF dosyası değil.");
        } catch (const SgfParseException& e) {
            parserMessage = QString::fromUtf8(e.what());
        }
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("SGF okunamadı: ") + parserMessage);
        QCOMPARE(reviewed.count(), 0);
        // A text that cannot be parsed leaves no record behind.
        QVERIFY(_repository->loadAll().empty());
    }

    void importStoresAndReviewsTheGame() {
        const QString path = QDir(_documents->path()).filePath(QStringLiteral("oyun.sgf"));
        SgfFileAccess::writeText(path, QStringLiteral("(;GM[1]FF[4]SZ[9]KM[6.5];B[cc];W[gg];B[cg])"));
        MyGamesController screen;
        QSignalSpy reviewed(&screen, &MyGamesController::reviewRequested);
        openOn(screen);
        screen.beginImport();
        screen.importText(SgfFileAccess::readText(path));
        QTRY_COMPARE_WITH_TIMEOUT(reviewed.count(), 1, 60000);
        // The flag is already off when the review is asked for, so the screen is not left
        // importing behind the analysis screen.
        QVERIFY(!screen.importing());
        QCOMPARE(reviewed.at(0).at(0).value<GoGameValue>().game().moves().size(), size_t(3));
        // The row may arrive later than the review signal, so it gets a wait of its own.
        QTRY_COMPARE_WITH_TIMEOUT(screen.historyRows().size(), 1, 60000);
        const QVariantMap row = screen.historyRows().front().toMap();
        // The text has no result, yet the game goes to the history tab with this label in the
        // result's place.
        QCOMPARE(row.value("result").toString(), QStringLiteral("İçe aktarılan SGF"));
        QCOMPARE(row.value("type").toString(), QStringLiteral("Standart"));
        QCOMPARE(row.value("blackName").toString(), QStringLiteral("Siyah (SGF)"));
        screen.toggleFilter(QStringLiteral("Siyah (SGF)"));
        QCOMPARE(screen.historyRows().size(), 1);
    }

    void cancelledImportClearsTheFlag() {
        MyGamesController screen;
        openOn(screen);
        screen.beginImport();
        screen.importCancelled();
        QVERIFY(!screen.importing());
    }
};

// Each row lays its changes over the default row of onlineRow, seen by Ayşe. An invitation depends
// on who sent it: the default inviter is Ayşe, who may cancel, while "u-mert" as the inviter makes
// her the one to answer.
void MyGamesTest::onlineRowsShowStatusAndActions_data() {
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("status");  // empty: the row is not listed
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("openTip");
    QTest::newRow("invited by me") << R"({"status": "invited"})" << "Davetin bekleniyor…" << "cancel" << "Devam et";
    QTest::newRow("invited by Mert") << R"({"status": "invited", "inviter_id": "u-mert"})" << "Seni davet etti"
                                     << "answer" << "Devam et";
    QTest::newRow("running") << "{}" << "Devam ediyor" << "open" << "Devam et";
    QTest::newRow("finished") << R"({"status": "finished", "result_text": "Beyaz +Terk"})" << "Beyaz +Terk"
                              << "open" << "İncele";
    // Without a result text a finished game shows a dash, so its status is never blank.
    QTest::newRow("finished without a result") << R"({"status": "finished"})" << "—" << "open" << "İncele";
    QTest::newRow("declined") << R"({"status": "declined"})" << "" << "" << "";
    QTest::newRow("cancelled") << R"({"status": "cancelled"})" << "" << "" << "";
    // Labels follow the status in a fixed order, ranked before rengo, joined by " · ".
    QTest::newRow("ranked rengo") << R"({"is_ranked": true, "is_rengo": true})" << "Devam ediyor · Dereceli · Rengo"
                                  << "open" << "Devam et";
    QTest::newRow("variant invitation") << R"({"status": "invited", "inviter_id": "u-mert", "is_varkande": true})"
                                        << "Seni davet etti · Varkande" << "answer" << "Devam et";
}

void MyGamesTest::onlineRowsShowStatusAndActions() {
    QFETCH(QString, changes);
    QFETCH(QString, status);
    QFETCH(QString, actions);
    QFETCH(QString, openTip);
    MyGamesController screen;
    QVERIFY(screen.previewOnline(onlineRow(nlohmann::json::parse(changes.toStdString())), "u-ayse"));
    // An empty status in the data means that the row must be left out, so there is nothing more to
    // compare after the empty text.
    if (status.isEmpty()) {
        QVERIFY(screen.onlineRows().isEmpty());
        QCOMPARE(screen.onlineEmptyText(),
                 QStringLiteral("Henüz çevrimiçi bir oyunun yok.\nSohbet Odası'ndan ya da UBŞ'den birini davet ederek başla."));
        return;
    }
    QCOMPARE(screen.onlineRows().size(), 1);
    const QVariantMap row = screen.onlineRows().first().toMap();
    QCOMPARE(row.value("status").toString(), status);
    QCOMPARE(row.value("actions").toString(), actions);
    QCOMPARE(row.value("openTip").toString(), openTip);
    QCOMPARE(row.value("whiteName").toString(), QStringLiteral("Mert"));
    QCOMPARE(row.value("blackName").toString(), QStringLiteral("Ayşe"));
    QCOMPARE(row.value("size").toString(), QStringLiteral("9×9"));
    // Comes from "2026-03-05T09:07:00": day and month are put first, the seconds are dropped and
    // the hour stays the same.
    QCOMPARE(row.value("date").toString(), QStringLiteral("05.03.2026 09:07"));
    QVERIFY(!row.value("simul").toBool());
    QVERIFY(screen.onlineEmptyText().isEmpty());
}

void MyGamesTest::openingOnlineRows_data() {
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("opens");  // "game", "variant", "review" or "nothing"
    QTest::newRow("running") << "{}" << "game";
    QTest::newRow("finished") << R"({"status": "finished", "result_text": "Siyah +3.5 puan"})" << "review";
    // The state is a nested object, so the changes are built as JSON and dumped instead of being
    // written out as text.
    QTest::newRow("variant with its state")
        << QString::fromStdString(nlohmann::json{{"is_varkande", true}, {"varkande_state", variantState()}}.dump())
        << "variant";
    // A finished variant game with a state still goes to the game screen, unlike a finished
    // standard game, which is reviewed.
    QTest::newRow("finished variant with its state")
        << QString::fromStdString(
               nlohmann::json{{"is_varkande", true}, {"status", "finished"}, {"varkande_state", variantState()}}.dump())
        << "variant";
    // Without a state the row opens as a standard game, although it is flagged as a variant.
    QTest::newRow("variant without a state") << R"({"is_varkande": true})" << "game";
    QTest::newRow("invitation") << R"({"status": "invited"})" << "nothing";
}

void MyGamesTest::openingOnlineRows() {
    QFETCH(QString, changes);
    QFETCH(QString, opens);
    MyGamesController screen;
    QSignalSpy games(&screen, &MyGamesController::onlineGameRequested);
    QSignalSpy reviews(&screen, &MyGamesController::reviewRequested);
    QVERIFY(screen.previewOnline(onlineRow(nlohmann::json::parse(changes.toStdString())), "u-ayse"));
    screen.openOnlineGame("g1");
    // Both kinds of running game use the same signal; its second argument, checked below, tells
    // the variant from the standard game.
    QCOMPARE(games.count(), opens == "game" || opens == "variant" ? 1 : 0);
    if (!games.isEmpty()) {
        QCOMPARE(games.first().value(0).toString(), QStringLiteral("g1"));
        QCOMPARE(games.first().value(1).toBool(), opens == "variant");
    }
    QCOMPARE(reviews.count(), opens == "review" ? 1 : 0);
    // The two moves are B[ee] and W[cc] from the default row's SGF.
    if (!reviews.isEmpty()) QCOMPARE(reviews.first().value(0).value<GoGameValue>().game().moves().size(), size_t(2));
}

void MyGamesTest::onlineTabWithoutABackend() {
    // No backend client exists in this process: nothing is followed, actions report why.
    MyGamesController screen;
    QSignalSpy messages(&screen, &MyGamesController::messageRequested);
    screen.openOnline();
    QVERIFY(!screen.isFollowingOnline());
    QVERIFY(!screen.onlineEmptyText().isEmpty());
    // The invitation has to come from Mert: Ayşe could not answer one she had sent, and the call
    // below would then have nothing to report.
    QVERIFY(screen.previewOnline(onlineRow({{"status", "invited"}, {"inviter_id", "u-mert"}}), "u-ayse"));
    screen.answerInvitation("g1", true);
    // The failure is reported before answerInvitation returns, so no wait is needed.
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.first().value(0).toString().startsWith(QStringLiteral("İşlem başarısız: ")));
    // A list holding a row that cannot be read is refused whole, with a message.
    QVERIFY(!screen.previewOnline(onlineRow({{"board_size", 40}}), "u-ayse"));
    QCOMPARE(messages.count(), 2);
    QVERIFY(messages.last().value(0).toString().startsWith(QStringLiteral("Oyunlar gösterilemedi: ")));
    // The refused list does not replace the one on screen: the earlier invitation is still there.
    QCOMPARE(screen.onlineRows().size(), 1);
}

QTEST_MAIN(MyGamesTest)
#include "my_games_test.moc"
