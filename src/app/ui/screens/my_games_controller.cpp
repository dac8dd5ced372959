/*
 * Keeps the last loaded list of game records in memory and derives the rows, empty texts and
 * lookups from it on every call. Repository work runs in background tasks; a deletion or import
 * ends in a fresh `reload` instead of editing the list in place. `recordsChanged` announces a new
 * list as well as a new filter, since rows and texts depend on both. Ids are looked up in the
 * loaded list, so no record can be opened, exported or deleted before the first load has arrived.
 */
#include "ui/screens/my_games_controller.h"

#include <algorithm>

#include "app_environment.h"
#include "backend/online_game_service.h"
#include "backend/supabase/supabase_client.h"
#include "core/sgf_game_loader.h"
#include "core/sgf_parser.h"
#include "ui/screens/game_texts.h"

namespace kestrin {

MyGamesController::MyGamesController(QObject* parent) : QObject(parent) {}

MyGamesController::MyGamesController(supabase::SupabaseClient& client, QObject* parent)
    : QObject(parent), _client(&client) {}

MyGamesController::~MyGamesController() {
    closeOnline();
}

void MyGamesController::setDocumentsFolder(const QString& folder) {
    if (folder == _documentsFolder) return;
    _documentsFolder = folder;
    // The cached repository is bound to the old folder; the next `_repository` call builds one for
    // the new path.
    _gameRepository.reset();
    emit documentsFolderChanged();
    reload();
}

// Built on first use from the folder set at that moment. Background tasks capture the shared
// pointer, so a repository stays alive until they finish, even when the folder changes meanwhile.
std::shared_ptr<GameRepository> MyGamesController::_repository() {
    if (!_gameRepository) {
        _gameRepository = std::make_shared<GameRepository>(filesystemPath(_documentsFolder) / "games");
    }
    return _gameRepository;
}

void MyGamesController::reload() {
    if (_documentsFolder.isEmpty()) return;
    // When loads overlap, only the answer to the latest request is used, so a slow older list
    // cannot overwrite a newer one.
    const quint64 request = _loads.next();
    runInBackground(
        this, [repository = _repository()] { return repository->loadAll(); },
        [this, request](std::vector<GameRecord> records) {
            if (!_loads.isCurrent(request)) return;
            _records = std::move(records);
            emit recordsChanged();
        },
        [this, request](const QString&) {
            // Listing never fails as a whole; show what there is (nothing) rather than spin.
            if (!_loads.isCurrent(request)) return;
            // A present but empty list replaces any earlier one; `loading` tests for presence, not
            // size, so it turns false here.
            _records.emplace();
            emit recordsChanged();
        });
}

void MyGamesController::toggleFilter(const QString& name) {
    // An unset filter compares unequal to every name, even an empty one, so the first call sets
    // it.
    if (_filter == name) {
        _filter.reset();
    } else {
        _filter = name;
    }
    emit recordsChanged();
}

void MyGamesController::clearFilter() {
    if (!_filter) return;
    _filter.reset();
    emit recordsChanged();
}

QVariantList MyGamesController::_rows(bool finished) const {
    QVariantList rows;
    if (!_records) return rows;
    for (const GameRecord& record : *_records) {
        if (record.finished() != finished) continue;
        const QString black = QString::fromStdString(record.blackName());
        const QString white = QString::fromStdString(record.whiteName());
        // A game stays when either name equals the filter exactly, including case: with the filter
        // "Ada", a game of "Ada" against "Can" is kept and one of "ada" against "Can" is skipped.
        if (_filter && black != *_filter && white != *_filter) continue;
        const QString result = record.resultText() ? QString::fromStdString(*record.resultText())
                               : finished        ? QStringLiteral("—")
                                                 : QStringLiteral("Devam ediyor");
        rows.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(record.id())},
            {QStringLiteral("whiteName"), white},
            {QStringLiteral("blackName"), black},
            {QStringLiteral("size"), QStringLiteral("%1×%1").arg(record.boardSize())},
            {QStringLiteral("type"), formatTitle(record.format())},
            {QStringLiteral("result"), result},
            {QStringLiteral("date"), shortDateTime(record.updatedAt())},
            {QStringLiteral("finished"), finished},
            {QStringLiteral("openTip"), finished ? QStringLiteral("İncele") : QStringLiteral("Devam et")},
        });
    }
    return rows;
}

QString MyGamesController::_emptyText(bool finished) const {
    if (!_records) return {};
    // Tested without the filter, to tell a tab that has no games from one whose games are all
    // filtered out.
    const bool any = std::any_of(_records->begin(), _records->end(),
                                 [finished](const GameRecord& r) { return r.finished() == finished; });
    if (!any) {
        return finished ? QStringLiteral("Henüz biten (ya da içe aktarılan) bir oyunun yok.")
                        : QStringLiteral("Devam eden bir oyunun yok.\nAna ekrandan \"Yeni Oyun\" ile başla.");
    }
    // Games of this kind exist at this point, so only a filter can have emptied the rows; that is
    // why `_filter` is read without a test.
    if (_rows(finished).isEmpty()) return u'"' + *_filter + QStringLiteral("\" ile bir oyun bulunamadı.");
    return {};
}

// The result points into `_records` and is valid only until a load replaces that list, so callers
// use it at once and keep no copy of the pointer.
const GameRecord* MyGamesController::_find(const QString& id) const {
    if (!_records) return nullptr;
    const std::string wanted = id.toStdString();
    const auto found = std::find_if(_records->begin(), _records->end(),
                                    [&wanted](const GameRecord& r) { return r.id() == wanted; });
    return found == _records->end() ? nullptr : &*found;
}

void MyGamesController::openRecord(const QString& id) {
    const GameRecord* record = _find(id);
    if (!record) return;
    try {
        // A running game is parsed too, although only its record is passed on, so that an
        // unreadable SGF ends in the message below and not on the game screen.
        GoGame game = record->toGoGame();
        if (record->finished()) {
            emit reviewRequested(GoGameValue(std::move(game)));
        } else {
            emit resumeRequested(GameRecordValue(*record));
        }
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("SGF okunamadı: ") + QString::fromUtf8(e.what()));
    }
}

QString MyGamesController::exportText(const QString& id) const {
    const GameRecord* record = _find(id);
    return record ? QString::fromStdString(record->sgf()) : QString();
}

QString MyGamesController::exportFileName(const QString& id) {
    return QStringLiteral("morvelo-") + id + QStringLiteral(".sgf");
}

void MyGamesController::exportFinished(const QString& path) {
    emit messageRequested(QStringLiteral("SGF kaydedildi: ") + path);
}

void MyGamesController::exportFailed(const QString& error) {
    emit messageRequested(QStringLiteral("SGF kaydedilemedi: ") + error);
}

void MyGamesController::deleteRecord(const QString& id) {
    if (!_find(id)) return;
    runInBackground(
        this, [repository = _repository(), id = id.toStdString()] { repository->deleteRecord(id); },
        [this] { reload(); },
        [this](const QString& error) {
            emit messageRequested(QStringLiteral("Silinemedi: ") + error);
            // The list is read again after a failure as well, so it shows what the repository
            // still holds.
            reload();
        });
}

void MyGamesController::_setImporting(bool importing) {
    if (importing == _importing) return;
    _importing = importing;
    emit importingChanged();
}

void MyGamesController::beginImport() {
    _setImporting(true);
}

void MyGamesController::importText(const QString& text) {
    // After `beginImport` the flag is already set and this emits nothing; a direct call still
    // shows the import as running.
    _setImporting(true);
    runInBackground(
        this,
        [repository = _repository(), sgf = text.toStdString()] {
            // Parsing comes before saving, so unreadable text throws and leaves no record behind.
            // The game is moved into the result only after `imported` has used it.
            GoGame game = SgfGameLoader::loadMainLine(SgfParser::parse(sgf));
            repository->save(GameRecord::imported(game, sgf));
            return GoGameValue(std::move(game));
        },
        [this](const GoGameValue& game) {
            _setImporting(false);
            reload();
            emit reviewRequested(game);
        },
        [this](const QString& error) { importFailed(error); });
}

void MyGamesController::importFailed(const QString& error) {
    _setImporting(false);
    emit messageRequested(QStringLiteral("SGF okunamadı: ") + error);
}

void MyGamesController::importCancelled() {
    _setImporting(false);
}

}  // namespace kestrin
