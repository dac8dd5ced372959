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

using namespace kestrin;

namespace {

GameRecord newRecord(OpponentType opponent) {
    NewGameSettings s;
    s.boardSize = 9;
    s.opponent = opponent;
    s.aiLevel = 3;
    s.aiRankLabel = "10 kyu";
    s.playerName = "Ayşe";
    return GameRecord::startNew(s);
}

QStringList column(const QVariantList& rows, const char* key) {
    QStringList values;
    for (const QVariant& row : rows) values << row.toMap().value(QLatin1String(key)).toString();
    return values;
}

}  // namespace

class MyGamesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _documents;
    std::unique_ptr<GameRepository> _repository;

    void openOn(MyGamesController& screen) {
        screen.setDocumentsFolder(_documents->path());
        QTRY_VERIFY_WITH_TIMEOUT(!screen.loading(), 60000);
    }

private slots:
    void init() {
        _documents = std::make_unique<QTemporaryDir>();
        _repository = std::make_unique<GameRepository>(filesystemPath(_documents->path()) / "games");
    }

    void emptyTabsShowTheirTexts() {
        MyGamesController screen;
        QVERIFY(screen.loading());
        openOn(screen);
        QCOMPARE(screen.runningEmptyText(),
                 QStringLiteral("Devam eden bir oyunun yok.\nAna ekrandan \"Yeni Oyun\" ile başla."));
        QCOMPARE(screen.historyEmptyText(), QStringLiteral("Henüz biten (ya da içe aktarılan) bir oyunun yok."));
    }

    void runningAndFinishedRecordsGoToTheirTabs() {
        const GameRecord running = newRecord(OpponentType::humanVsAi);
        GoGame game(9, 6.5);
        game.resign();
        const GameRecord finished = newRecord(OpponentType::humanVsHuman).copyWith(true, game.compactResultText(), SgfWriter::write(game));
        _repository->save(running);
        _repository->save(finished);

        MyGamesController screen;
        openOn(screen);
        QCOMPARE(screen.runningRows().size(), 1);
        const QVariantMap row = screen.runningRows().front().toMap();
        QCOMPARE(row.value("result").toString(), QStringLiteral("Devam ediyor"));
        QCOMPARE(row.value("whiteName").toString(), QStringLiteral("Yapay Zeka (10 kyu)"));
        QCOMPARE(row.value("size").toString(), QStringLiteral("9×9"));
        QCOMPARE(row.value("type").toString(), QStringLiteral("Standart"));
        QCOMPARE(row.value("openTip").toString(), QStringLiteral("Devam et"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$")).match(row.value("date").toString()).hasMatch());
        QCOMPARE(column(screen.historyRows(), "result"), QStringList{QStringLiteral("Beyaz +Terk")});
        QCOMPARE(column(screen.historyRows(), "openTip"), QStringList{QStringLiteral("İncele")});
        QCOMPARE(screen.runningEmptyText(), QString());
    }

    void filterByPlayerName() {
        _repository->save(newRecord(OpponentType::humanVsAi));
        _repository->save(newRecord(OpponentType::humanVsHuman));
        MyGamesController screen;
        openOn(screen);
        QCOMPARE(screen.runningRows().size(), 2);
        screen.toggleFilter(QStringLiteral("Ayşe"));
        QCOMPARE(screen.playerFilter(), QStringLiteral("Ayşe"));
        QCOMPARE(column(screen.runningRows(), "blackName"), QStringList{QStringLiteral("Ayşe")});
        // The history tab has no records at all: its own empty text, not the filter's.
        QCOMPARE(screen.historyEmptyText(), QStringLiteral("Henüz biten (ya da içe aktarılan) bir oyunun yok."));
        screen.toggleFilter(QStringLiteral("Kimse"));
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
        QCOMPARE(resumed.at(0).at(0).value<GameRecordValue>().record().id(), running.id());
        screen.openRecord(QString::fromStdString(finished.id()));
        QCOMPARE(reviewed.count(), 1);
        QCOMPARE(reviewed.at(0).at(0).value<GoGameValue>().game().moves().size(), size_t(3));
    }

    void aRecordWhoseSgfCannotBeReadStaysListed() {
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
        try {
            SgfParser::parse("bozuk");
        } catch (const SgfParseException& e) {
            parserMessage = QString::fromUtf8(e.what());
        }
        QVERIFY(!parserMessage.isEmpty());
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("SGF okunamadı: ") + parserMessage);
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
        QCOMPARE(SgfFileAccess::suggestedFileName(MyGamesController::exportFileName(id)),
                 MyGamesController::exportFileName(id));
        QCOMPARE(screen.exportText(id), QString::fromStdString(record.sgf()));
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
        QTRY_COMPARE_WITH_TIMEOUT(screen.runningRows().size(), 1, 60000);
        QCOMPARE(column(screen.runningRows(), "id"), QStringList{QString::fromStdString(kept.id())});
        QCOMPARE(_repository->loadAll().size(), size_t(1));
    }

    void importOfANonSgfFileShowsTheParserMessage() {
        const QString path = QDir(_documents->path()).filePath(QStringLiteral("notlar.sgf"));
        SgfFileAccess::writeText(path, QStringLiteral("Bu bir SGF dosyası değil."));
        MyGamesController screen;
        QSignalSpy messages(&screen, &MyGamesController::messageRequested);
        QSignalSpy reviewed(&screen, &MyGamesController::reviewRequested);
        openOn(screen);
        screen.beginImport();
        QVERIFY(screen.importing());
        screen.importText(SgfFileAccess::readText(path));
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
        QVERIFY(!screen.importing());
        QCOMPARE(reviewed.at(0).at(0).value<GoGameValue>().game().moves().size(), size_t(3));
        QTRY_COMPARE_WITH_TIMEOUT(screen.historyRows().size(), 1, 60000);
        const QVariantMap row = screen.historyRows().front().toMap();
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

QTEST_MAIN(MyGamesTest)
#include "my_games_test.moc"
