/*
 * Exercises a store that keeps each game record as one JSON file named after its id: what a save
 * writes, what a listing returns and skips, and what a delete does. Tests mostly save through the
 * repository and read back with loadAll, going to the file system directly to plant odd files or
 * to count entries. Later tests split a save into startSave, which fixes its place in the order,
 * and run, which carries it out. They then finish saves out of order, from several threads, or in
 * a child process that gets killed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "core/sgf_game_loader.h"
#include "core/sgf_parser.h"
#include "core/sgf_writer.h"
#include "storage/game_repository.h"
#include "temp_folder.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using testing::readTextFile;
using testing::TempFolder;
using testing::writeTextFile;

GameRecord newRecord() {
    NewGameSettings settings;
    settings.boardSize = 9;
    return GameRecord::startNew(settings);
}

// The copy keeps the id of `record`, so saving it replaces the earlier file instead of adding one.
GameRecord withSgf(const GameRecord& record, std::string sgf) {
    return record.copyWith(false, std::nullopt, std::move(sgf));
}

// Tags a record so that the version on disk can be told apart.
GameRecord version(const GameRecord& record, int n) {
    return withSgf(record, "(;SZ[9]C[" + std::to_string(n) + "])");
}

// Keeps the order of the listing, so comparing the result checks sorting as well as membership.
std::vector<std::string> idsOf(const std::vector<GameRecord>& records) {
    std::vector<std::string> ids;
    for (const GameRecord& record : records) ids.push_back(record.id());
    return ids;
}

// Declaration order matters: `folder` is built from `temp` and `repository` from `folder`.
// Destruction runs the other way, so the directory is removed last.
class GameRepositoryTest : public ::testing::Test {
protected:
    TempFolder temp;
    // Two levels below the temporary folder, neither of them created yet, so the repository has to
    // make the parents too.
    fs::path folder = temp.path() / "kestrin" / "games";
    GameRepository repository{folder};
};

TEST_F(GameRepositoryTest, MissingFolderListsNothingAndIsCreated) {
    EXPECT_TRUE(repository.loadAll().empty());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(repository.folder(), folder);
}

TEST_F(GameRepositoryTest, SavedRecordIsListedWithEveryFieldAndReplacedBySaves) {
    const GameRecord record = newRecord();
    repository.save(record);
    // The file is the bare compact dump, without indentation or a final newline.
    EXPECT_EQ(readTextFile(folder / (record.id() + ".json")), record.toJson().dump());
    ASSERT_EQ(repository.loadAll(), std::vector<GameRecord>{record});

    const GameRecord later = withSgf(record, "(;SZ[9];B[ee])");
    repository.save(later);
    EXPECT_EQ(repository.loadAll(), std::vector<GameRecord>{later});
    // Counting directory entries catches a leftover temporary file, which loadAll would pass over
    // silently.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A position file (GNU Go's printsgf: black and white setup stones, White to play) keeps
// every stone through import, reopening, a move and the saves after it.
TEST_F(GameRepositoryTest, SetupPositionSurvivesImportReopeningAndSaves) {
    const std::string sgf = readTextFile(fs::path(MORVELO_TEST_DATA_DIR) / "sgf" / "gnugo_position_9x9.sgf");
    const GoGame imported = SgfGameLoader::loadMainLine(SgfParser::parse(sgf));
    // Without white setup stones in the sample, the rest of the test would prove nothing about
    // keeping them.
    ASSERT_FALSE(imported.whiteSetup().empty());
    repository.save(GameRecord::imported(imported, sgf));

    const GameRecord stored = repository.loadAll().at(0);
    GoGame resumed = stored.toGoGame();
    EXPECT_EQ(resumed.board(), imported.board());
    // The single move below must be White's for Black to be next after reopening.
    ASSERT_EQ(resumed.currentPlayer(), StoneColor::white);
    resumed.playMove(0, 0);
    repository.save(stored.copyWith(false, std::nullopt, SgfWriter::write(resumed)));

    const GoGame reopened = repository.loadAll().at(0).toGoGame();
    EXPECT_EQ(reopened.board(), resumed.board());
    // The final board alone would not show whether setup stones came back as setup or as moves, so
    // the starting position and the move count are checked too.
    EXPECT_EQ(reopened.startingGame().board(), imported.board());
    EXPECT_EQ(reopened.currentPlayer(), StoneColor::black);
    EXPECT_EQ(reopened.moves().size(), 1u);
}

TEST_F(GameRepositoryTest, NewestUpdateFirst) {
    const GameRecord first = newRecord();
    const GameRecord second = newRecord();
    repository.save(first);
    repository.save(second);
    // Without the pause the copy made next might share its update time with `second`, and a tie
    // would say nothing about the order.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const GameRecord firstAgain = withSgf(first, "(;SZ[9];B[aa])");
    repository.save(firstAgain);
    EXPECT_EQ(idsOf(repository.loadAll()), (std::vector<std::string>{first.id(), second.id()}));
    EXPECT_EQ(repository.loadAll().front(), firstAgain);
}

TEST_F(GameRepositoryTest, UnreadableEntriesAreSkipped) {
    const GameRecord good = newRecord();
    repository.save(good);
    writeTextFile(folder / "notes.txt", "not a record");
    writeTextFile(folder / "corrupt.json", "{\"id\": \"x\", ");
    writeTextFile(folder / "array.json", "[1, 2, 3]");
    writeTextFile(folder / "empty.json", "");
    // The explicit length is needed because the text begins with a NUL byte; as a plain C string
    // it would be empty. The bytes 0xFF and 0xFE never occur in valid UTF-8.
    writeTextFile(folder / "binary.json", std::string("\0\xff\xfe{", 4));
    // A well-formed object that lacks just `sgf`. Its id matches its file name, so a mismatch
    // between the two cannot be what gets it skipped.
    nlohmann::ordered_json incomplete = good.toJson();
    incomplete["id"] = "incomplete";
    incomplete.erase("sgf");
    writeTextFile(folder / "incomplete.json", incomplete.dump());
    // Carries the id of a good record, but the name ends in .tmp and the content is cut off, like
    // a save that never finished.
    writeTextFile(folder / (good.id() + ".json.0123456789abcdef.tmp"), "{half");
    // A directory with a record's extension and a valid record inside: listing must neither fail
    // on it nor descend into it.
    fs::create_directories(folder / "sub.json");
    writeTextFile(folder / "sub.json" / "nested.json", good.toJson().dump());
    EXPECT_EQ(repository.loadAll(), std::vector<GameRecord>{good});
}

TEST_F(GameRepositoryTest, DeleteRemovesTheFileAndIgnoresMissingOnes) {
    const GameRecord kept = newRecord();
    const GameRecord removed = newRecord();
    repository.save(kept);
    repository.save(removed);
    repository.deleteRecord(removed.id());
    // Deleting an id a second time, or one that was never saved, has to return without throwing.
    repository.deleteRecord(removed.id());
    repository.deleteRecord("never-saved");
    EXPECT_EQ(repository.loadAll(), std::vector<GameRecord>{kept});
}

TEST_F(GameRepositoryTest, IdsThatAreNotPlainFileNamesAreRefused) {
    writeTextFile(temp.path() / "outside.json", "{}");
    // Besides both slashes, the empty id and the two dot names, a newline is refused, although
    // POSIX allows it in file names.
    for (const char* id : {"../outside", "", "a/b", "a\\b", ".", "..", "x\ny"}) {
        EXPECT_THROW(repository.deleteRecord(id), std::invalid_argument) << id;
    }
    EXPECT_TRUE(fs::exists(temp.path() / "outside.json"));
}

TEST_F(GameRepositoryTest, SaveFailuresReachTheCaller) {
    writeTextFile(temp.path() / "blocked", "a file where the folder should be");
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // the user's permissions. The constructor must accept this; save throws and loadAll returns an
    // empty list.
    const GameRepository blocked(temp.path() / "blocked" / "games");
    EXPECT_THROW(blocked.save(newRecord()), fs::filesystem_error);
    EXPECT_TRUE(blocked.loadAll().empty());
}

TEST_F(GameRepositoryTest, SimulBoardsInBoardOrder) {
    const auto board = [](const std::string& session, std::optional<int> number) {
        NewGameSettings settings;
        settings.simulSessionId = session;
        settings.simulBoardNo = number;
        return GameRecord::startNew(settings);
    };
    const GameRecord three = board("simul-1", 3);
    const GameRecord none = board("simul-1", std::nullopt);
    const GameRecord one = board("simul-1", 1);
    const GameRecord other = board("simul-2", 2);
    // Board 3 is saved before board 1, so neither save order nor its reverse matches the expected
    // order. The record without a number comes first, as an empty optional compares less than any
    // value.
    for (const GameRecord& record : {three, none, one, other}) repository.save(record);
    EXPECT_EQ(idsOf(repository.loadForSimulSession("simul-1")),
              (std::vector<std::string>{none.id(), one.id(), three.id()}));
    EXPECT_TRUE(repository.loadForSimulSession("simul-3").empty());
}

TEST_F(GameRepositoryTest, TournamentPairingFindsTheMostRecentlySaved) {
    const auto game = [](const std::string& pairing) {
        NewGameSettings settings;
        settings.tournamentPairingId = pairing;
        return GameRecord::startNew(settings);
    };
    const GameRecord older = game("pairing-1");
    const GameRecord other = game("pairing-2");
    repository.save(older);
    repository.save(other);
    // Two records will share pairing-1 and the later one must win, so their times must not tie.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const GameRecord newer = game("pairing-1");
    repository.save(newer);
    EXPECT_EQ(repository.findByTournamentPairing("pairing-1"), newer);
    EXPECT_EQ(repository.findByTournamentPairing("pairing-3"), std::nullopt);
}

// Saves started in one order and finished in another: the file holds the last started.
TEST_F(GameRepositoryTest, LastSaveStartedWinsWhateverOrderSavesFinishIn) {
    const GameRecord record = newRecord();
    constexpr int kSaves = 64;
    std::vector<GameRepository::PendingSave> saves;
    // Every save is started before any is run, so number 64 is the one that must remain, whatever
    // happens below.
    for (int n = 1; n <= kSaves; ++n) saves.push_back(repository.startSave(version(record, n)));

    std::mt19937 random(7);
    std::shuffle(saves.begin(), saves.end(), random);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            // Thread t takes entries t, t + 4, t + 8 and so on: 16 each, with no overlap, so every
            // save runs once and the vector needs no lock.
            for (size_t i = t; i < saves.size(); i += 4) saves[i].run();
        });
    }
    for (std::thread& worker : workers) worker.join();
    ASSERT_EQ(repository.loadAll().size(), 1u);
    EXPECT_EQ(repository.loadAll().front().sgf(), version(record, kSaves).sgf());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // The first-started save run last changes nothing; so does running one twice.
    saves.front().run();
    EXPECT_EQ(repository.loadAll().front().sgf(), version(record, kSaves).sgf());
}

TEST_F(GameRepositoryTest, SavesOfOneRecordFromSeveralRepositoriesKeepTheirOrder) {
    const GameRecord record = newRecord();
    // A second object on the same folder: the order of saves has to be shared between
    // repositories, not counted inside each one.
    const GameRepository otherInstance(folder);
    auto earlier = repository.startSave(version(record, 1));
    auto later = otherInstance.startSave(version(record, 2));
    later.run();
    earlier.run();
    EXPECT_EQ(repository.loadAll().front().sgf(), version(record, 2).sgf());
}

TEST_F(GameRepositoryTest, DeleteWinsOverSavesStartedBeforeIt) {
    const GameRecord record = newRecord();
    auto before = repository.startSave(record);
    repository.deleteRecord(record.id());
    before.run();
    EXPECT_TRUE(repository.loadAll().empty());
    // The delete cancels only saves started before it; one started afterwards writes the file
    // again under the same id.
    repository.save(record);
    EXPECT_EQ(repository.loadAll().size(), 1u);
}

// Readers running beside writers only ever see complete files.
TEST_F(GameRepositoryTest, ConcurrentSavesAndListingsNeverSeeAPartialFile) {
    const GameRecord record = newRecord();
    // Alternating about 200 KB with three characters makes a torn or mixed write likely to show.
    const std::string bigSgf = "(;SZ[9]C[" + std::string(200000, 'x') + "])";
    // Saved before the reader starts, so every listing must find exactly one record.
    repository.save(record);
    std::atomic<bool> writing{true};
    std::atomic<int> listings{0};
    std::atomic<int> incomplete{0};
    std::thread reader([&] {
        while (writing) {
            const auto records = repository.loadAll();
            // loadAll skips what it cannot parse, so a partial file would appear as a missing
            // record, not as an exception.
            if (records.size() != 1) ++incomplete;
            ++listings;
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([&] {
            for (int i = 0; i < 20; ++i) repository.save(withSgf(record, i % 2 ? bigSgf : "(;)"));
        });
    }
    for (std::thread& writer : writers) writer.join();
    writing = false;
    reader.join();
    EXPECT_GT(listings.load(), 0);
    EXPECT_EQ(incomplete.load(), 0);
}

// A process killed while saving leaves the previous or the new version, never a mix.
TEST_F(GameRepositoryTest, KilledSaveLeavesACompleteVersion) {
    const GameRecord record = newRecord();
    const GameRecord small = withSgf(record, "(;SZ[9])");
    // 4 << 20 is 4,194,304 characters, which makes the write long enough for a kill to land inside
    // it.
    const GameRecord large = withSgf(record, "(;SZ[9]C[" + std::string(4 << 20, 'y') + "])");
    repository.save(small);
    for (int delayMs : {1, 3, 7, 15, 30}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it never runs the fixture's destructor, which
            // would delete the folder the parent is still using.
            for (;;) {
                repository.save(large);
                repository.save(small);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // SIGKILL cannot be caught, so the child gets no chance to tidy up. Waiting for it
        // afterwards ensures that nothing is still writing during the listing.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const auto records = repository.loadAll();
        ASSERT_EQ(records.size(), 1u) << "after " << delayMs << " ms";
        EXPECT_TRUE(records.front().sgf() == small.sgf() || records.front().sgf() == large.sgf());
    }
}

}  // namespace
}  // namespace kestrin
