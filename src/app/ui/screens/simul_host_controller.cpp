/*
 * Runs the host's view of one simultaneous session, whose boards come from two sources: online
 * games, followed live, and computer games, read from local records. open() starts three
 * independent loads (session, online boards, computer boards) that may finish in any order; each
 * stores its part, emits changed and calls _maybeMarkSessionFinished(), which acts once all three
 * are there. boards(), title() and turnCount() compute their answers from that state when read.
 * Both kinds of board draw their numbers from _takeBoardNumbers(), and the session id must be set
 * before open().
 */
#include "ui/screens/simul_host_controller.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ai/ai_rank.h"
#include "backend/supabase/realtime_channel.h"
#include "ui/screens/simul_screen_service.h"

namespace kestrin {

namespace {

QString sizeText(int boardSize) { return QStringLiteral("(%1×%1)").arg(boardSize); }

// Whose move it is on a computer board; none when its SGF cannot be read.
std::optional<StoneColor> colorToMove(const GameRecord& record) {
    // The position is rebuilt from the record, which throws on unreadable data. The board then
    // stays in the list and merely has no side to move.
    try {
        return record.toGoGame().currentPlayer();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

SimulHostController::SimulHostController(QObject* parent) : QObject(parent) {}

SimulHostController::SimulHostController(supabase::SupabaseClient& client, QObject* parent)
    : QObject(parent), _client(&client) {}

SimulHostController::~SimulHostController() { close(); }

void SimulHostController::setSessionId(const QString& id) {
    if (id == _sessionId) return;
    _sessionId = id;
    emit sessionIdChanged();
}

// Used when open() makes the service; a later change does not move a service already made.
void SimulHostController::setDocumentsFolder(const QString& folder) {
    if (folder == _documentsFolder) return;
    _documentsFolder = folder;
    emit documentsFolderChanged();
}

void SimulHostController::open() {
    // _service doubles as the "already open" mark. If making it fails it stays empty, so open()
    // may be called again, unless close() came first.
    if (_service || _closed) return;
    try {
        _service = makeSimulScreenService(_client, _documentsFolder);
    } catch (const std::exception& e) {
        // Loading ends on failure too, or the screen would wait for a session that is not coming.
        _loading = false;
        emit changed();
        emit messageRequested(QStringLiteral("UBŞ oturumu yüklenemedi: ") + QString::fromUtf8(e.what()));
        return;
    }
    _myUserId = _service->myUserId();
    _myUsername = _service->myUsername();
    _service->loadSession(_sessionId)
        .then(this,
              [this](const SimulSessionRow& session) {
                  if (_closed) return;
                  _session = session;
                  _loading = false;
                  emit changed();
                  _maybeMarkSessionFinished();
              })
        .onFailed(this, [this](const std::exception& e) {
            if (_closed) return;
            _loading = false;
            emit changed();
            emit messageRequested(QStringLiteral("UBŞ oturumu yüklenemedi: ") + QString::fromUtf8(e.what()));
        });
    // The callback may outlive the controller, so it holds a guarded pointer. The futures above
    // use `this` as their context instead, which cancels them when it is destroyed.
    _channel = _service->watchSessionBoards(_sessionId, [self = QPointer(this)](const QList<OnlineGameRow>& boards) {
        if (self && !self->_closed) self->_onOnlineBoards(boards);
    });
    reloadComputerBoards();
}

void SimulHostController::close() {
    _closed = true;
    // Makes the number of a computer-board load still under way stale, so its answer is dropped.
    _localLoads.invalidate();
    if (_channel) _channel->unsubscribe();
    _channel = nullptr;
}

bool SimulHostController::preview(const QString& sessionJson, const QString& boardsJson, const QString& recordsJson,
                                  const QString& viewerId) {
    try {
        const SimulSessionRow session = SimulSessionRow::fromRow(nlohmann::json::parse(sessionJson.toStdString()));
        QList<OnlineGameRow> online;
        for (const auto& row : nlohmann::json::parse(boardsJson.toStdString())) online.append(OnlineGameRow::fromRow(row));
        std::vector<GameRecord> local;
        for (const auto& record : nlohmann::ordered_json::parse(recordsJson.toStdString())) {
            local.push_back(GameRecord::fromJson(record));
        }
        _myUserId = viewerId.isEmpty() ? std::nullopt : std::optional(viewerId);
        // Only the host sees this screen: the invite sheet must leave her out by name.
        _myUsername = session.hostUsername;
        // State is assigned only after all three texts have been parsed. The computer boards come
        // last because _onLocalBoards() emits changed, by which time the rest is in place. Without
        // a service nothing is marked finished.
        _session = session;
        _loading = false;
        _onlineKnown = true;
        _online = online;
        _onLocalBoards(std::move(local));
        return true;
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("UBŞ gösterilemedi: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void SimulHostController::_onOnlineBoards(const QList<OnlineGameRow>& boards) {
    _online = boards;
    _onlineKnown = true;
    emit changed();
    _maybeMarkSessionFinished();
}

void SimulHostController::reloadComputerBoards() {
    if (!_service || _closed) return;
    // Each load takes a new number, and only the answer to the latest one is used: if load 1
    // answers after load 2 was started, its older records are dropped.
    const quint64 request = _localLoads.next();
    _service->loadLocalBoards(_sessionId)
        .then(this,
              [this, request](std::vector<GameRecord> records) {
                  if (_closed || !_localLoads.isCurrent(request)) return;
                  _onLocalBoards(std::move(records));
              })
        .onFailed(this, [this](const std::exception& e) {
            if (_closed) return;
            emit messageRequested(QStringLiteral("Yapay zeka tahtaları okunamadı: ") + QString::fromUtf8(e.what()));
        });
}

// Each list from the disk passes through here, so the merge is repeated on every reload and a slow
// write cannot bring back an older position.
void SimulHostController::_onLocalBoards(std::vector<GameRecord> records) {
    // A record handed over by a game screen wins over an older copy from the disk.
    for (const auto& [id, handed] : _handedOver) {
        const auto onDisk = std::find_if(records.begin(), records.end(), [&](const GameRecord& r) { return r.id() == id; });
        // A record not yet on the disk is added. Otherwise the later updatedAt wins: handed over
        // at 10:05 beats a disk copy from 10:00, and on equal times the disk copy stays.
        if (onDisk == records.end()) {
            records.push_back(handed);
        } else if (onDisk->updatedAt() < handed.updatedAt()) {
            *onDisk = handed;
        }
    }
    std::stable_sort(records.begin(), records.end(), [](const GameRecord& a, const GameRecord& b) {
        return a.simulBoardNo().value_or(0) < b.simulBoardNo().value_or(0);
    });
    _local = std::move(records);
    // The side to move is worked out once per list, since it means replaying the game; turnCount()
    // then only compares colours. Finished games are left out and so never count as a turn.
    _localToMove.clear();
    for (const auto& record : _local) {
        if (!record.finished()) _localToMove[record.id()] = colorToMove(record);
    }
    _localKnown = true;
    emit changed();
    _maybeMarkSessionFinished();
}

void SimulHostController::computerBoardClosed(const GameRecordValue& value) {
    if (value.isNull() || value.record().simulSessionId() != _sessionId.toStdString()) return;
    // Kept for the life of the controller, and a later hand-over of the same board replaces the
    // earlier one.
    _handedOver.insert_or_assign(value.record().id(), value.record());
    // Shows the new position at once, without waiting for the disk. Before the first load has
    // arrived this is skipped, as it would mark an empty list as known; the load merges the record
    // itself.
    if (_localKnown) _onLocalBoards(_local);
    reloadComputerBoards();
}

// Called after each change of the session or of either list. The finished mark is set locally only
// once the backend has accepted it, and from then on isActive() ends the calls here.
void SimulHostController::_maybeMarkSessionFinished() {
    // Both kinds of board must have been read: an unread list is not an empty one.
    if (!_service || !_session || !_session->isActive() || !_onlineKnown || !_localKnown) return;
    if (!SimulService::allBoardsOver(_online, _local)) return;
    _service->markSessionFinished(_session->id)
        .then(this,
              [this] {
                  if (_session) _session->status = QStringLiteral("finished");
              })
        .onFailed(this, [](const std::exception&) {
            // Tried again with the next change of either list.
        });
}

// Reserves `count` consecutive numbers and returns the first. _highestIssued covers numbers given
// out whose boards are not in the lists yet: if nextBoardNo() says 4 but 5 was already issued, a
// call for two returns 6 and reserves 6 and 7. Numbers are not returned when an invitation fails,
// so gaps are possible.
int SimulHostController::_takeBoardNumbers(int count) {
    const int first = std::max(SimulService::nextBoardNo(_online, _local), _highestIssued + 1);
    _highestIssued = first + count - 1;
    return first;
}

QStringList SimulHostController::invitedIds() const {
    QStringList ids;
    for (const auto& board : _online) {
        for (const QString& id : {board.blackUserId, board.whiteUserId}) {
            // Each player is listed once, whatever the status of the board, so someone who
            // declined is still included. When the user's own id is unknown, both players of a
            // board are listed.
            if (id != _myUserId && !ids.contains(id)) ids.append(id);
        }
    }
    return ids;
}

void SimulHostController::invite(const QVariantList& users) {
    if (!_service || !_session || _inviting || users.isEmpty()) return;
    QList<SimulOpponent> people;
    for (const QVariant& entry : users) {
        const QVariantMap user = entry.toMap();
        people.append({user.value("userId").toString(), user.value("username").toString()});
    }
    _inviting = true;
    emit changed();
    // The whole block is reserved before the first invitation goes out. With three people and
    // first number 4 they get 4, 5 and 6, and a computer board started meanwhile gets 7.
    _inviteFrom(people, 0, _takeBoardNumbers(static_cast<int>(people.size())));
}

// Sends the invitations one after another: each success calls this again with the next index, and
// an index past the end finishes the run. The first failure stops it; the people before that one
// stay invited, the ones after it are not asked.
void SimulHostController::_inviteFrom(const QList<SimulOpponent>& people, qsizetype index, int firstBoardNo) {
    if (_closed) return;
    if (index >= people.size()) {
        _inviting = false;
        emit changed();
        return;
    }
    _service->inviteToBoard(*_session, people[index], firstBoardNo + static_cast<int>(index))
        .then(this, [this, people, index, firstBoardNo](const OnlineGameRow&) { _inviteFrom(people, index + 1, firstBoardNo); })
        .onFailed(this, [this](const std::exception& e) {
            if (_closed) return;
            _inviting = false;
            emit changed();
            emit messageRequested(QStringLiteral("Davet gönderilemedi: ") + QString::fromUtf8(e.what()));
        });
}

// Builds the setup of a new game against the computer, with the session's board size and komi and
// no clock. Each call uses up a board number, even if the game is never started, so call it only
// when a board is really wanted. Empty while the session has not loaded.
QVariantMap SimulHostController::newComputerBoard(int level) {
    if (!_session) return {};
    const int boardNo = _takeBoardNumbers(1);
    const bool hostWhite = _session->hostColor == StoneColor::white;
    return {
        {"boardSize", _session->boardSize},
        {"komi", _session->komi},
        {"handicap", QVariantList()},
        {"opponent", "humanVsAi"},
        {"aiLevel", std::clamp(level, 1, 9)},
        {"aiColor", static_cast<int>(hostWhite ? StoneColor::black : StoneColor::white)},
        {"mainTimeSeconds", 0},
        {"byoYomiSeconds", 0},
        {"byoYomiPeriods", 0},
        {"format", static_cast<int>(GameFormat::standard)},
        {"playerName", _session->hostUsername},
        {"simulSessionId", _session->id},
        {"simulBoardNo", boardNo},
    };
}

// Looks in the merged list, so a position handed over by a game screen is found before it is on
// the disk. An unknown id gives a null value.
GameRecordValue SimulHostController::computerBoard(const QString& recordId) const {
    const auto found = std::find_if(_local.begin(), _local.end(), [&](const GameRecord& r) {
        return r.id() == recordId.toStdString();
    });
    return found == _local.end() ? GameRecordValue() : GameRecordValue(*found);
}

QString SimulHostController::rankLabel(int level) {
    return QString::fromStdString(aiRankLabel(std::clamp(level, 1, 9)));
}

QString SimulHostController::title() const {
    return QStringLiteral("UBŞ — %1 tahta").arg(_online.size() + static_cast<qsizetype>(_local.size()));
}

QString SimulHostController::inviterName() const {
    // Falls back to a general word for "player" when no username is known.
    return _myUsername.value_or(QStringLiteral("Oyuncu"));
}

// Counts the boards waiting for the host. Online boards need the user's id and must be active, so
// an invitation does not count; computer boards need the session, which holds the host's colour.
int SimulHostController::turnCount() const {
    int count = 0;
    if (_myUserId) {
        for (const auto& board : _online) {
            if (board.status == QLatin1String("active") && board.myColor(*_myUserId) == board.currentTurn) ++count;
        }
    }
    if (_session) {
        for (const auto& [id, toMove] : _localToMove) {
            // A board whose record could not be read has no side to move, so it equals neither
            // colour.
            if (toMove == _session->hostColor) ++count;
        }
    }
    return count;
}

QVariantMap SimulHostController::_onlineCard(const OnlineGameRow& board) const {
    const QString me = _myUserId.value_or(QString());
    const QString opponent = board.opponentName(me);
    QString title = opponent + u' ' + sizeText(board.boardSize);
    // The number is filled in before the title is appended, so a percent sign in the opponent's
    // name is not taken for a placeholder. Gives "Tahta 3 · name (19×19)"; without a number the
    // prefix is left out.
    if (board.simulBoardNo) title = QStringLiteral("Tahta %1 · ").arg(*board.simulBoardNo) + title;
    QString subtitle;
    // The hourglass and the empty tone stay for the two waiting cases: an open invitation and the
    // opponent's move.
    QString icon = QStringLiteral("hourglass");
    QString tone;
    if (board.status == QLatin1String("invited")) {
        subtitle = QStringLiteral("Davet bekleniyor…");
    } else if (board.status == QLatin1String("declined")) {
        subtitle = QStringLiteral("Davet reddedildi");
        icon = QStringLiteral("close");
        tone = QStringLiteral("error");
    } else if (board.status == QLatin1String("cancelled")) {
        subtitle = QStringLiteral("İptal edildi");
        icon = QStringLiteral("close");
        tone = QStringLiteral("error");
    } else if (board.status == QLatin1String("finished")) {
        subtitle = board.resultText.value_or(QStringLiteral("Bitti"));
        // The status checks come before the turn checks, because a finished or declined board
        // still has a currentTurn that would otherwise be shown.
        icon = QStringLiteral("flag");
    } else if (!me.isEmpty() && board.myColor(me) == board.currentTurn) {
        subtitle = QStringLiteral("Sıra sende!");
        icon = QStringLiteral("play");
        tone = QStringLiteral("primary");
    } else {
        subtitle = QStringLiteral("Sırada: ") + opponent;
    }
    return {{"online", true},        {"gameId", board.id}, {"isVarkande", board.isVarkande},
            {"recordId", QString()}, {"title", title},     {"subtitle", subtitle},
            {"icon", icon},          {"tone", tone}};
}

// Fills the same keys as _onlineCard(), so the screen can treat both kinds alike: `online` tells
// them apart, and of gameId and recordId the one that does not apply is empty.
QVariantMap SimulHostController::_localCard(const GameRecord& record) const {
    const QString title = QStringLiteral("Tahta %1 · Yapay Zeka (%2) ")
                              .arg(record.simulBoardNo().value_or(0))
                              .arg(QString::fromStdString(aiRankLabel(record.aiLevel()))) +
                          sizeText(record.boardSize());
    const bool finished = record.finished();
    return {{"online", false},
            {"gameId", QString()},
            {"isVarkande", false},
            {"recordId", QString::fromStdString(record.id())},
            {"title", title},
            {"subtitle", finished ? QString::fromStdString(record.resultText().value_or("Bitti"))
                                  : QStringLiteral("Devam ediyor — dokunup oynayabilirsin")},
            {"icon", finished ? QStringLiteral("flag") : QStringLiteral("robot")},
            {"tone", QString()}};
}

QVariantList SimulHostController::boards() const {
    struct Entry {
        int boardNo;
        QVariantMap card;
    };
    std::vector<Entry> entries;
    for (const auto& board : _online) entries.push_back({board.simulBoardNo.value_or(0), _onlineCard(board)});
    for (const auto& record : _local) entries.push_back({record.simulBoardNo().value_or(0), _localCard(record)});
    // Mixes both kinds by board number: online 1 and 3 with computer 2 gives 1, 2, 3. The sort is
    // stable, so on equal numbers online boards stay in front, and boards without a number count
    // as 0 and come first.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.boardNo < b.boardNo; });
    QVariantList cards;
    for (auto& entry : entries) cards.append(entry.card);
    return cards;
}

}  // namespace kestrin
