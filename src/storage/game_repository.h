#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game_record.h"
#include "file_store.h"

namespace kestrin {

class GamesFolder;

// One JSON file per game record ("<id>.json") in a folder chosen by the caller; the folder
// is created with its parents the first time it is needed.
//
// Every operation is synchronous and thread-safe, for the application to run on workers.
// Saves replace files atomically, and for one record the save started last is the one left
// on disk, even when saves finish out of order.
class GameRepository {
public:
    explicit GameRepository(std::filesystem::path gamesFolder);

    // A save whose place in the order of saves is fixed when it is created: create it on
    // the thread that decides to save, run it on any thread.
    class PendingSave {
    public:
        // Throws std::filesystem::filesystem_error. Running it again changes nothing.
        void run() const;

    private:
        friend class GameRepository;
        PendingSave(std::shared_ptr<GamesFolder> folder, GameRecord record);

        std::shared_ptr<GamesFolder> _folder;
        GameRecord _record;
        OrderedFileWrite _write;
    };

    // Every readable record, newest "updatedAt" first. Unreadable files are skipped; a
    // failure while listing ends the list early.
    std::vector<GameRecord> loadAll() const;
    // Throws std::invalid_argument for an id that is not a safe file name.
    PendingSave startSave(GameRecord record) const;
    // startSave(record).run(). Throws std::filesystem::filesystem_error.
    void save(const GameRecord& record) const;
    // Removes the record's file when it exists; saves of it started earlier do not bring
    // it back. Throws std::filesystem::filesystem_error.
    void deleteRecord(const std::string& id) const;
    // The records of one simul session by board number (a missing number counts as 0).
    std::vector<GameRecord> loadForSimulSession(const std::string& sessionId) const;
    // The most recently saved record of a tournament pairing.
    std::optional<GameRecord> findByTournamentPairing(const std::string& pairingId) const;

    const std::filesystem::path& folder() const;

private:
    std::shared_ptr<GamesFolder> _folder;
};

}  // namespace kestrin
