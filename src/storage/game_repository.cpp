/*
 * Stores each game record as a JSON file and answers every query by reading the whole folder
 * again, with no cache in between. A save has two steps: creating the PendingSave takes its place
 * in the write order, and running it creates the folder if needed and writes the file. The folder
 * object is shared by pointer, so a pending save can still run after its repository is gone.
 */
#include "game_repository.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "json_fields.h"
#include "record_format_error.h"

namespace kestrin {
namespace fs = std::filesystem;

// The games folder, created with its parents once, on first use.
class GamesFolder {
public:
    explicit GamesFolder(fs::path path) : _path(std::move(path)) {}

    const fs::path& path() const { return _path; }

    // Throws std::filesystem::filesystem_error when the folder cannot be created.
    const fs::path& ensureExists() {
        // The lock is held while the folder is created, so a second thread waits until it is
        // there. If creation throws, `_exists` stays false and the next call tries again.
        std::lock_guard lock(_mutex);
        if (!_exists) {
            fs::create_directories(_path);
            _exists = true;
        }
        return _path;
    }

    fs::path fileOf(const std::string& id) const { return _path / (id + ".json"); }

private:
    // Not changed after construction, so path() and fileOf() read it without the lock; the mutex
    // guards `_exists`.
    fs::path _path;
    std::mutex _mutex;
    bool _exists = false;
};

namespace {

// Record files are small (a long game is a few kilobytes); anything far larger is not one
// of ours and is not read into memory.
constexpr std::uintmax_t kMaxRecordFileBytes = 16 * 1024 * 1024;

// Every failure becomes none, so one damaged file cannot stop loadAll from returning the others.
std::optional<GameRecord> readRecordFile(const fs::path& file) {
    const std::optional<std::string> text = readFileUpTo(file, kMaxRecordFileBytes);
    if (!text) return std::nullopt;
    const auto json = json_fields::Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return std::nullopt;
    try {
        return GameRecord::fromJson(json);
    } catch (const RecordFormatException&) {
        return std::nullopt;
    } catch (const json_fields::Json::exception&) {
        return std::nullopt;
    }
}

void requireSafeId(const std::string& id) {
    if (!GameRecord::isSafeId(id)) throw std::invalid_argument("Geçersiz kayıt kimliği");
}

}  // namespace

GameRepository::GameRepository(fs::path gamesFolder)
    : _folder(std::make_shared<GamesFolder>(std::move(gamesFolder))) {}

const fs::path& GameRepository::folder() const { return _folder->path(); }

// The members are initialized in their declared order, so `_write` can use the already moved-in
// folder and record. Constructing it is what fixes the place of this save; the folder need not
// exist yet.
GameRepository::PendingSave::PendingSave(std::shared_ptr<GamesFolder> folder, GameRecord record)
    : _folder(std::move(folder)), _record(std::move(record)), _write(_folder->fileOf(_record.id())) {}

void GameRepository::PendingSave::run() const {
    // Must come before the commit, which creates its new file in this folder.
    _folder->ensureExists();
    _write.commit(json_fields::compactText(_record.toJson()));
}

GameRepository::PendingSave GameRepository::startSave(GameRecord record) const {
    requireSafeId(record.id());
    return PendingSave(_folder, std::move(record));
}

void GameRepository::save(const GameRecord& record) const { startSave(record).run(); }

void GameRepository::deleteRecord(const std::string& id) const {
    requireSafeId(id);
    removeFileInOrder(_folder->fileOf(id));
}

std::vector<GameRecord> GameRepository::loadAll() const {
    std::vector<GameRecord> records;
    std::error_code error;
    try {
        _folder->ensureExists();
    } catch (const fs::filesystem_error&) {
        // A folder that cannot be created gives an empty list, not an exception.
        return records;
    }
    for (const fs::path& file : listFilesBetweenWrites(_folder->path(), error)) {
        if (file.extension() != ".json") continue;
        if (auto record = readRecordFile(file)) records.push_back(std::move(*record));
    }
    std::sort(records.begin(), records.end(), [](const GameRecord& a, const GameRecord& b) {
        // Equal times are ordered by id, so the result does not depend on the order of the
        // directory listing.
        if (a.updatedAt() != b.updatedAt()) return a.updatedAt() > b.updatedAt();
        return a.id() > b.id();
    });
    return records;
}

std::vector<GameRecord> GameRepository::loadForSimulSession(const std::string& sessionId) const {
    std::vector<GameRecord> boards;
    for (GameRecord& record : loadAll()) {
        // An empty optional never equals a string, so records without a session are left out even
        // for an empty `sessionId`.
        if (record.simulSessionId() == sessionId) boards.push_back(std::move(record));
    }
    // A stable sort keeps loadAll's newest-first order among boards with the same number.
    std::stable_sort(boards.begin(), boards.end(), [](const GameRecord& a, const GameRecord& b) {
        return a.simulBoardNo().value_or(0) < b.simulBoardNo().value_or(0);
    });
    return boards;
}

std::optional<GameRecord> GameRepository::findByTournamentPairing(const std::string& pairingId) const {
    for (GameRecord& record : loadAll()) {
        // The list is sorted newest first, so the first match is the most recent one.
        if (record.tournamentPairingId() == pairingId) return std::move(record);
    }
    return std::nullopt;
}

}  // namespace kestrin
