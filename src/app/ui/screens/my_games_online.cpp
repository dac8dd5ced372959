// The online tab of "Oyunlarım": the user's games as the backend delivers them, with the
// answers to invitations, withdrawals and the way into each game.
#include "ui/screens/my_games_controller.h"

#include <algorithm>

#include "backend/backend_client.h"
#include "backend/online_game_service.h"
#include "backend/supabase/realtime_channel.h"
#include "backend/supabase/supabase_client.h"

namespace kestrin {

namespace {

// The statuses the tab knows how to show. _showOnline() drops a row with another status, so the
// helpers below can treat whatever is neither "finished" nor "invited" as a running game.
bool isListed(const OnlineGameRow& row) {
    return row.status == QLatin1String("invited") || row.status == QLatin1String("active") ||
           row.status == QLatin1String("finished");
}

// False when no user id is known: an invitation then reads as a received one in statusText() and
// actionsOf() alike, which keeps the text and the offered action in step.
bool invitedByMe(const OnlineGameRow& row, const std::optional<QString>& myId) {
    return row.status == QLatin1String("invited") && myId && row.isInviter(*myId);
}

QString statusText(const OnlineGameRow& row, const std::optional<QString>& myId) {
    QString text;
    if (row.status == QLatin1String("finished")) {
        // A finished row may lack a result text; the dash keeps the status from being blank.
        text = row.resultText.value_or(QStringLiteral("—"));
    } else if (row.status == QLatin1String("invited")) {
        text = invitedByMe(row, myId) ? QStringLiteral("Davetin bekleniyor…") : QStringLiteral("Seni davet etti");
    } else {
        text = QStringLiteral("Devam ediyor");
    }
    // The tags are independent and keep this order, so a running ranked variant game reads "Devam
    // ediyor · Varkande · Dereceli".
    if (row.isVarkande) text += QStringLiteral(" · Varkande");
    if (row.isRanked) text += QStringLiteral(" · Dereceli");
    if (row.isRengo) text += QStringLiteral(" · Rengo");
    return text;
}

// The returned word is both what the view gets as "actions" and what cancelInvitation(),
// answerInvitation() and openOnlineGame() check before they act. A new action has to be added on
// both sides.
QString actionsOf(const OnlineGameRow& row, const std::optional<QString>& myId) {
    if (row.status != QLatin1String("invited")) return QStringLiteral("open");
    return invitedByMe(row, myId) ? QStringLiteral("cancel") : QStringLiteral("answer");
}

// Only a variant row that carries its state document can be shown by the variant screen.
bool opensAsVarkande(const OnlineGameRow& row) {
    return row.isVarkande && row.varkandeState.has_value();
}

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

}  // namespace

// Builds the whole list anew from _onlineGames, _busyRows and _myUserId on each call;
// onlineRowsChanged tells the view when to ask again.
QVariantList MyGamesController::onlineRows() const {
    QVariantList rows;
    for (const OnlineGameRow& row : _onlineGames) {
        const bool finished = row.status == QLatin1String("finished");
        // arg() replaces both %1 markers with the one number, so a board size of 13 gives "13×13".
        rows.append(QVariantMap{
            {QStringLiteral("id"), row.id},
            {QStringLiteral("whiteName"), row.whiteUsername},
            {QStringLiteral("blackName"), row.blackUsername},
            {QStringLiteral("size"), QStringLiteral("%1×%1").arg(row.boardSize)},
            {QStringLiteral("status"), statusText(row, _myUserId)},
            {QStringLiteral("simul"), row.simulSessionId.has_value()},
            {QStringLiteral("date"), row.updatedAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))},
            {QStringLiteral("actions"), actionsOf(row, _myUserId)},
            {QStringLiteral("openTip"), finished ? QStringLiteral("İncele") : QStringLiteral("Devam et")},
            {QStringLiteral("busy"), _busyRows.contains(row.id)},
        });
    }
    return rows;
}

QString MyGamesController::onlineEmptyText() const {
    if (!_onlineGames.isEmpty()) return {};
    return QStringLiteral("Henüz çevrimiçi bir oyunun yok.\nSohbet Odası'ndan ya da UBŞ'den birini davet ederek başla.");
}

bool MyGamesController::isFollowingOnline() const {
    return _onlineChannel && _onlineChannel->isSubscribed();
}

// Opens at most once: an existing service or an earlier closeOnline() makes it return. Without a
// client nothing is stored, so a later call can still succeed.
void MyGamesController::openOnline() {
    if (_onlineService || _onlineClosed) return;
    supabase::SupabaseClient* client = _client ? _client : BackendClient::instance();
    if (!client) return;  // offline: the tab keeps its empty text
    _onlineService = std::make_unique<OnlineGameService>(*client);
    _myUserId = _onlineService->myUserId();
    // The guarded pointer covers a delivery that arrives after the controller is destroyed, and
    // the flag one that arrives after closeOnline().
    _onlineChannel = _onlineService->watchMyGames([self = QPointer(this)](const QList<OnlineGameRow>& rows) {
        if (self && !self->_onlineClosed) self->_showOnline(rows);
    });
}

bool MyGamesController::previewOnline(const QString& rowsJson, const QString& viewerId) {
    try {
        const auto parsed = nlohmann::json::parse(rowsJson.toStdString());
        if (!parsed.is_array()) throw std::invalid_argument("a list of rows was expected");
        QList<OnlineGameRow> rows;
        // Parsing fills a local list first. If any row throws, _myUserId and the shown games are
        // still untouched when the handler reports the error.
        for (const auto& row : parsed) rows.append(OnlineGameRow::fromRow(row));
        _myUserId = viewerId.isEmpty() ? std::nullopt : std::optional(viewerId);
        _showOnline(std::move(rows));
        return true;
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("Oyunlar gösterilemedi: ") + errorText(e));
        return false;
    }
}

// Closing is final, since openOnline() refuses once the flag is set. The flag is raised before
// unsubscribing, so deliveries and write answers that come in from then on are ignored.
void MyGamesController::closeOnline() {
    if (_onlineClosed) return;
    _onlineClosed = true;
    if (_onlineChannel) _onlineChannel->unsubscribe();
}

// Takes the list by value because it filters its own copy. Every delivery replaces the previous
// list completely, which ends the life of any pointer obtained from _findOnline().
void MyGamesController::_showOnline(QList<OnlineGameRow> rows) {
    rows.removeIf([](const OnlineGameRow& row) { return !isListed(row); });
    _onlineGames = std::move(rows);
    emit onlineRowsChanged();
}

// The pointer refers into _onlineGames and is valid only until the next _showOnline(). Callers
// read what they need at once and capture plain values, not the row, for later.
const OnlineGameRow* MyGamesController::_findOnline(const QString& id) const {
    const auto found = std::find_if(_onlineGames.begin(), _onlineGames.end(),
                                    [&id](const OnlineGameRow& row) { return row.id == id; });
    return found == _onlineGames.end() ? nullptr : &*found;
}

void MyGamesController::_setBusy(const QString& gameId, bool busy) {
    if (busy) {
        _busyRows.insert(gameId);
    } else {
        _busyRows.remove(gameId);
    }
    emit onlineRowsChanged();
}

// The common path for changes to a game. It silently ignores a closed tab, a row with a write
// under way and an id no longer listed, so a double click sends one request. Both outcomes release
// the row; only success runs onDone, and only failure reports a message with the prefix.
void MyGamesController::_writeOnline(const QString& gameId,
                                     const std::function<QFuture<void>(OnlineGameService&)>& write,
                                     const QString& failurePrefix, std::function<void()> onDone) {
    if (_onlineClosed || _busyRows.contains(gameId) || !_findOnline(gameId)) return;
    if (!_onlineService) {  // a preview
        emit messageRequested(failurePrefix + QStringLiteral("Çevrimiçi oyun için sunucu bağlantısı kurulmamış."));
        return;
    }
    // Marked before the write starts, so the guard above already holds while the request is being
    // made.
    _setBusy(gameId, true);
    // The list itself changes only with the next delivery, which shows what the server holds.
    write(*_onlineService)
        .then(this,
              [this, gameId, onDone = std::move(onDone)] {
                  if (_onlineClosed) return;
                  // The row is released before onDone, because onDone may lead away to the game
                  // screen.
                  _setBusy(gameId, false);
                  if (onDone) onDone();
              })
        .onFailed(this, [this, gameId, failurePrefix](const std::exception& e) {
            if (_onlineClosed) return;
            _setBusy(gameId, false);
            emit messageRequested(failurePrefix + errorText(e));
        });
}

void MyGamesController::cancelInvitation(const QString& gameId) {
    const OnlineGameRow* row = _findOnline(gameId);
    // The action is checked again here because the list may have changed since the button was
    // drawn.
    if (!row || actionsOf(*row, _myUserId) != QLatin1String("cancel")) return;
    _writeOnline(
        gameId, [gameId](OnlineGameService& service) { return service.cancelOrLeave(gameId); },
        QStringLiteral("İptal edilemedi: "));
}

void MyGamesController::answerInvitation(const QString& gameId, bool accept) {
    const OnlineGameRow* row = _findOnline(gameId);
    if (!row || actionsOf(*row, _myUserId) != QLatin1String("answer")) return;
    // Read now and captured as a bool: by the time the server answers, a new delivery may have
    // replaced the row.
    const bool asVarkande = opensAsVarkande(*row);
    std::function<void()> openAfterwards;
    // Declining leaves the function empty, and _writeOnline() then skips it; only an accepted
    // invitation opens the game.
    if (accept) openAfterwards = [this, gameId, asVarkande] { emit onlineGameRequested(gameId, asVarkande); };
    _writeOnline(
        gameId, [gameId, accept](OnlineGameService& service) { return service.respondToInvite(gameId, accept); },
        QStringLiteral("İşlem başarısız: "), std::move(openAfterwards));
}

void MyGamesController::openOnlineGame(const QString& gameId) {
    const OnlineGameRow* row = _findOnline(gameId);
    if (!row || actionsOf(*row, _myUserId) != QLatin1String("open")) return;
    // A finished ordinary game is reviewed from the row's own record without going through the
    // online screen. A variant row with its state goes to the online request below even when
    // finished.
    if (!opensAsVarkande(*row) && row->status == QLatin1String("finished")) {
        emit reviewRequested(GoGameValue(row->toGoGame()));
        return;
    }
    emit onlineGameRequested(gameId, opensAsVarkande(*row));
}

}  // namespace kestrin
