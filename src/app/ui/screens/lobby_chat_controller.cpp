/*
 * Feeds the lobby page from a chat feed, a presence list and three watched lists, which `open`
 * starts once and `close` ends for good. Incoming rows are stored as they are, and the card
 * methods turn them into maps on each call, so a change signal is enough for the page to read them
 * again. Actions on games and challenges go through `_act`, which holds the item's id in
 * `_busyIds` until the answer and turns failures into messages. `preview` fills the same members
 * from JSON instead. After `close`, messages and requests to open a game are held back.
 */
#include "ui/screens/lobby_chat_controller.h"

#include "backend/future_results.h"
#include "backend/lobby_chat_service.h"
#include "backend/online_game_service.h"
#include "backend/profile_service.h"
#include "backend/supabase/backend_error.h"
#include "backend/supabase/supabase_client.h"
#include "ui/screens/lobby_game_choice.h"

namespace kestrin {

namespace {

using Json = nlohmann::json;

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// One `arg` call fills both places: 19 gives " (19×19)".
QString sizeText(int size) {
    return QStringLiteral(" (%1×%1)").arg(size);
}

QString initialOf(const QString& name) {
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

// The labels of a game or a challenge, in their order: "Varkande", "Dereceli", ("Özel"),
// "Tek Renk".
QStringList labels(bool varkande, bool ranked, std::optional<bool> isPrivate, bool oneColor) {
    QStringList list;
    if (varkande) list << QStringLiteral("Varkande");
    if (ranked) list << QStringLiteral("Dereceli");
    // An empty optional means that the caller's list has no privacy label; it counts as false.
    if (isPrivate.value_or(false)) list << QStringLiteral("Özel");
    if (oneColor) list << QStringLiteral("Tek Renk");
    return list;
}

// `text`, then " · " and each label; just `text` when there is none.
QString withLabels(const QString& text, const QStringList& labels) {
    return labels.isEmpty() ? text : text + QStringLiteral(" · ") + labels.join(QStringLiteral(" · "));
}

bool isOpenOrRunning(const OnlineGameRow& row) {
    return row.status == QLatin1String("invited") || row.status == QLatin1String("active");
}

// Rebuilds the whole game from the row to count its moves, passes included. A running rengo card
// does this each time the cards are built.
int movesPlayed(const OnlineGameRow& row) {
    return static_cast<int>(row.toGoGame().moves().size());
}

// The other side of my game: the opponent, or in rengo the other team.
QString opponentOf(const OnlineGameRow& row, const QString& me) {
    if (!row.isRengo) return row.opponentName(me);
    const QStringList seats = row.rengoSeatNames();
    const auto seat = row.mySeatIndex(me);
    // Team mates sit two seats apart, 0 with 2 and 1 with 3. For a viewer in seat 2 the other team
    // starts at 1, so the text joins seats 1 and 3; a viewer without a seat gets seats 0 and 2.
    // `value` gives an empty name instead of failing when the list is short.
    const int first = seat && *seat % 2 == 0 ? 1 : 0;  // black seats are even
    return seats.value(first) + u'+' + seats.value(first + 2);
}

template <typename Row>
QList<Row> rowsOf(const Json& document, const char* key) {
    QList<Row> rows;
    // A missing key gives an empty list, while an exception from `fromRow` passes on to `preview`,
    // which reports it.
    for (const auto& row : document.value(key, Json::array())) rows.append(Row::fromRow(row));
    return rows;
}

}  // namespace

LobbyChatController::LobbyChatController(supabase::SupabaseClient* client, QObject* parent)
    : QObject(parent), _client(client), _chatFeed(new ChatFeed(QStringLiteral("lobby_messages"), this)) {
    connect(_chatFeed, &ChatFeed::changed, this, &LobbyChatController::chatChanged);
    connect(_chatFeed, &ChatFeed::scrollRequested, this, &LobbyChatController::chatScrollRequested);
    connect(_chatFeed, &ChatFeed::textReturned, this, &LobbyChatController::chatTextReturned);
    // The feed's messages bypass `_showMessage`; the feed makes its own closed test before it
    // sends one.
    connect(_chatFeed, &ChatFeed::messageRequested, this, &LobbyChatController::messageRequested);
}

LobbyChatController::~LobbyChatController() {
    // Closing here covers an owner that never called `close`. The services are still alive at this
    // point, and a second call returns at once.
    close();
}

void LobbyChatController::setDisplayName(const QString& name) {
    if (name == _displayName) return;
    _displayName = name;
    emit displayNameChanged();
}

supabase::SupabaseClient& LobbyChatController::_backend() {
    // An injected client wins over the process-wide one. `open`, `_act` and `openGame` reach for
    // the backend inside a try block, because there may be none to get.
    return _client ? *_client : service_support::processClient();
}

OnlineGameService& LobbyChatController::_games() {
    // Created on first use. If the construction throws, the pointer stays empty and the next
    // action tries again, even when `open` has already failed.
    if (!_gameService) _gameService = std::make_unique<OnlineGameService>(_backend());
    return *_gameService;
}

void LobbyChatController::open() {
    if (_opened || _closed) return;
    // Set before the attempt, so a failed opening is not repeated by a second call.
    _opened = true;
    try {
        supabase::SupabaseClient& client = _backend();
        _myUserId = _games().myUserId();
        // Both services must exist before the code after the try block runs, since the chat
        // callbacks and `_joinPresence` use them without a null test.
        _chat = std::make_unique<LobbyChatService>(client);
        _presence = std::make_unique<PresenceService>(client);
    } catch (const std::exception& e) {
        // Without a backend the chat column says why; every action says it again.
        _chatFeed->start({[error = std::current_exception()] { return failedFuture<QList<LobbyMessage>>(error); },
                          {}, {}});
        // Presence and the watched lists are not started in this case, so `_presence` can still be
        // null when `close` runs.
        return;
    }
    // The display name is read when a message is sent, so a name changed after opening applies to
    // the next message.
    _chatFeed->start({
        [this] { return _chat->loadRecent(); },
        [this](auto onMessage) { return _chat->subscribe(std::move(onMessage)); },
        [this](const QString& content) { return _chat->send(content, _displayName); },
    });
    _joinPresence();
    _watchLists();
}

void LobbyChatController::_joinPresence() {
    auto join = [this](int rating) {
        // The profile answer may arrive after `close` has already left the presence list; joining
        // then would put the player back on it.
        if (_closed) return;
        _presence->join(
            _displayName,
            [self = QPointer(this)](const QList<OnlineUser>& users) {
                if (!self || self->_closed) return;
                self->_online = users;
                emit self->onlineChanged();
            },
            rating);
    };
    // Presence carries the rating, so joining waits for the profile. If the profile can't be
    // fetched, 1500 is used and the player still appears as online.
    ProfileService profiles = _client ? ProfileService(*_client) : ProfileService();
    profiles.ensureMyProfile(_displayName)
        .then(this, [join](const ProfileRow& profile) { join(profile.rating); })
        .onFailed(this, [join] { join(1500); });
}

void LobbyChatController::_watchLists() {
    // These callbacks run without a context object, so the shared QPointer guards against a
    // controller that is gone. Each delivery replaces its stored list whole rather than merging
    // into it, and the three lists share one signal, so a change in one refreshes the cards of all
    // three.
    const QPointer self(this);
    _myGamesChannel = _games().watchMyGames([self](const QList<OnlineGameRow>& rows) {
        if (!self || self->_closed) return;
        self->_myGames = rows;
        emit self->listsChanged();
    });
    _publicGamesChannel = _games().watchPublicGames([self](const QList<OnlineGameRow>& rows) {
        if (!self || self->_closed) return;
        self->_publicGames = rows;
        emit self->listsChanged();
    });
    _challengesChannel = _games().watchOpenChallenges([self](const QList<OpenChallengeRow>& rows) {
        if (!self || self->_closed) return;
        self->_challenges = rows;
        emit self->listsChanged();
    });
}

bool LobbyChatController::preview(const QString& json) {
    try {
        const Json document = Json::parse(json.toStdString());
        const QString viewer = QString::fromStdString(document.value("viewerId", std::string()));
        // Set before the messages are parsed, because their `fromRow` takes the viewer's id to
        // work with. A missing or empty id means no viewer, and then `myGameCards` returns
        // nothing.
        _myUserId = viewer.isEmpty() ? std::nullopt : std::optional(viewer);
        QList<OnlineUser> users;
        for (const auto& user : document.value("users", Json::array())) {
            // `at` makes the id and the name required: a user without one throws, and the preview
            // ends with a message. A missing rating falls back to 1500, the same value that
            // presence uses.
            users.append({QString::fromStdString(user.at("user_id").get<std::string>()),
                          QString::fromStdString(user.at("username").get<std::string>()),
                          user.value("rating", 1500)});
        }
        QList<LobbyMessage> messages;
        for (const auto& message : document.value("messages", Json::array())) {
            messages.append(LobbyMessage::fromRow(message, _myUserId));
        }
        _myGames = rowsOf<OnlineGameRow>(document, "myGames");
        _publicGames = rowsOf<OnlineGameRow>(document, "publicGames");
        _challenges = rowsOf<OpenChallengeRow>(document, "challenges");
        _online = users;
        _chatFeed->show(std::move(messages));
        emit onlineChanged();
        emit listsChanged();
        return true;
    } catch (const std::exception& e) {
        _showMessage(QStringLiteral("Sohbet Odası gösterilemedi: ") + errorText(e));
        return false;
    }
}

void LobbyChatController::close() {
    if (_closed) return;
    // Set first, so that anything the calls below set off already finds the controller closed.
    _closed = true;
    for (const auto& channel : {_myGamesChannel, _publicGamesChannel, _challengesChannel}) {
        // A pointer is null if its watch was never started or its channel has been deleted since.
        if (channel) channel->unsubscribe();
    }
    if (_presence) _presence->leave();
    _chatFeed->close();
}

bool LobbyChatController::isFollowing() const {
    const auto subscribed = [](const QPointer<supabase::RealtimeChannel>& channel) {
        return channel && channel->isSubscribed();
    };
    // All four subscriptions must be live. The chat subscribes after its first read has succeeded,
    // so the result stays false at least until then.
    return _chatFeed->isSubscribed() && subscribed(_myGamesChannel) && subscribed(_publicGamesChannel) &&
           subscribed(_challengesChannel);
}

QVariantList LobbyChatController::onlineUsers() const {
    QVariantList list;
    for (const OnlineUser& user : _online) {
        const bool me = _isMe(user.userId);
        // `chipLabel` shows the rating for others, as in "Ada · 1500", but for the viewer the
        // "(sen)" mark takes its place.
        list.append(QVariantMap{
            {QStringLiteral("userId"), user.userId},
            {QStringLiteral("username"), user.username},
            {QStringLiteral("rating"), user.rating},
            {QStringLiteral("me"), me},
            {QStringLiteral("initial"), initialOf(user.username)},
            {QStringLiteral("name"), me ? user.username + QStringLiteral(" (sen)") : user.username},
            {QStringLiteral("ratingText"), QStringLiteral("%1 puan").arg(user.rating)},
            {QStringLiteral("chipLabel"), me ? user.username + QStringLiteral(" (sen)")
                                             : QStringLiteral("%1 · %2").arg(user.username).arg(user.rating)},
        });
    }
    return list;
}

QString LobbyChatController::onlineCountText() const {
    return QStringLiteral("%1 çevrimiçi").arg(_online.size());
}

QString LobbyChatController::onlineTitle() const {
    return QStringLiteral("Çevrimiçi (%1)").arg(_online.size());
}

QString LobbyChatController::_myGameSubtitle(const OnlineGameRow& row) const {
    // Dereferenced without a test: the caller, `myGameCards`, returns early when there is no user
    // id.
    const QString me = *_myUserId;
    QString text;
    // The invitation test comes before the rengo test, so a rengo game that has not started shows
    // the invitation text and no turn.
    if (row.status == QLatin1String("invited")) {
        if (row.isInviter(me)) {
            text = QStringLiteral("Davetin bekleniyor…");
        } else {
            text = row.simulSessionId ? QStringLiteral("Seni UBŞ'ye davet etti") : QStringLiteral("Seni davet etti");
        }
    } else if (row.isRengo) {
        // Rengo seats move in turn, so a shared colour does not make it my turn.
        const int moves = movesPlayed(row);
        const auto seat = row.mySeatIndex(me);
        // The four seats take turns by move count: after 6 moves, 6 % 4 = 2, so seat 2 reads that
        // it is to move and the others read that seat's name.
        text = seat && *seat == moves % 4 ? QStringLiteral("Sıra sende!")
                                          : QStringLiteral("Sırada: ") + row.rengoSeatNames().value(moves % 4);
    } else {
        text = row.myColor(me) == row.currentTurn ? QStringLiteral("Sıra sende!")
                                                  : QStringLiteral("Sırada: ") + row.opponentName(me);
    }
    return withLabels(text, labels(row.isVarkande, row.isRanked, row.isPrivate, row.isMemoryMode));
}

QVariantList LobbyChatController::myGameCards() const {
    QVariantList cards;
    if (!_myUserId) return cards;
    for (const OnlineGameRow& row : _myGames) {
        // Games in any other state stay in `_myGames` without a card, and `openGame` can still
        // find them there.
        if (!isOpenOrRunning(row)) continue;
        const QString kind = row.status == QLatin1String("active") ? QStringLiteral("active")
                             : row.isInviter(*_myUserId)             ? QStringLiteral("outgoing")
                                                                     : QStringLiteral("incoming");
        // `busy` looks up the plain row id, the same key that `respond` and `cancelInvite` hand to
        // `_act`.
        cards.append(QVariantMap{
            {QStringLiteral("id"), row.id},
            {QStringLiteral("title"), opponentOf(row, *_myUserId) + sizeText(row.boardSize)},
            {QStringLiteral("subtitle"), _myGameSubtitle(row)},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("busy"), _busyIds.contains(row.id)},
        });
    }
    return cards;
}

QVariantList LobbyChatController::openChallengeCards() const {
    QVariantList cards;
    for (const OpenChallengeRow& challenge : _challenges) {
        const bool mine = _isMe(challenge.hostId);
        // The viewer's own challenge names just Varkande as a label; a challenge from someone else
        // also shows ranked and one-colour.
        const QString subtitle =
            mine ? QStringLiteral("Senin ilanın — rakip bekleniyor") +
                       (challenge.isVarkande ? QStringLiteral(" · Varkande") : QString())
                 : withLabels(QStringLiteral("Katılım bekliyor"),
                              labels(challenge.isVarkande, challenge.isRanked, std::nullopt, challenge.isMemoryMode));
        cards.append(QVariantMap{
            {QStringLiteral("id"), challenge.id},
            {QStringLiteral("title"), challenge.hostUsername + sizeText(challenge.boardSize)},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("mine"), mine},
            {QStringLiteral("busy"), _busyIds.contains(challenge.id)},
        });
    }
    return cards;
}

QVariantList LobbyChatController::publicGameCards() const {
    QVariantList cards;
    for (const OnlineGameRow& row : _publicGames) {
        // A finished game without a result text shows "Bitti"; every other status reads as
        // "Aktif".
        const QString state = row.status == QLatin1String("finished") ? row.resultText.value_or(QStringLiteral("Bitti"))
                                                                      : QStringLiteral("Aktif");
        cards.append(QVariantMap{
            {QStringLiteral("id"), row.id},
            {QStringLiteral("title"),
             row.blackUsername + QStringLiteral(" – ") + row.whiteUsername + sizeText(row.boardSize)},
            {QStringLiteral("subtitle"),
             withLabels(state, labels(row.isVarkande, row.isRanked, std::nullopt, row.isMemoryMode))},
            {QStringLiteral("busy"), false},
        });
    }
    return cards;
}

bool LobbyChatController::sendChat(const QString& text) {
    return _chatFeed->send(text);
}

void LobbyChatController::_showMessage(const QString& text) {
    if (!_closed) emit messageRequested(text);
}

// Common path of the actions. `itemId` is the lock key, `action` starts the request and returns
// its future, and `failurePrefix` opens the message whether the failure is thrown at once or
// arrives through the future.
void LobbyChatController::_act(const QString& itemId, const QString& failurePrefix,
                               const std::function<QFuture<void>(OnlineGameService&)>& action) {
    // A second press on an item that is still busy is dropped without a message.
    if (_closed || _busyIds.contains(itemId)) return;
    QFuture<void> running;
    try {
        // An exception thrown here comes before the id is marked busy, so there is nothing to
        // unlock on that path.
        running = action(_games());
    } catch (const std::exception& e) {
        _showMessage(failurePrefix + errorText(e));
        return;
    }
    // Marked before the continuations are attached, so even a future that has already finished
    // removes the id after it was added.
    _busyIds.insert(itemId);
    emit listsChanged();
    running.then(this, [this, itemId] { _finishAction(itemId); })
        .onFailed(this, [this, itemId, failurePrefix](const std::exception& e) {
            _finishAction(itemId);
            _showMessage(failurePrefix + errorText(e));
        });
}

void LobbyChatController::_finishAction(const QString& itemId) {
    // Unlocking comes before the failure message, so the item can be used again by the time the
    // message is shown.
    _busyIds.remove(itemId);
    emit listsChanged();
}

void LobbyChatController::invite(const QString& userId, const QString& username, LobbyGameChoice* choice) {
    if (!choice || _isMe(userId)) return;
    // The choices are read once into plain values, so the lambda below does not hold on to the
    // `choice` object.
    const int size = choice->boardSize();
    const bool varkande = choice->varkande();
    const InviteOptions options{.isMemoryMode = choice->oneColor(), .isPrivate = choice->isPrivate(),
                                .isRanked = choice->ranked()};
    const bool isPrivate = choice->isPrivate();
    // The prefix keeps this key apart from plain game and challenge ids. It blocks a second
    // invitation to the same user while the first is running, but not one to another user.
    _act(QStringLiteral("invite:") + userId, QStringLiteral("Davet gönderilemedi: "), [=, this](OnlineGameService& games) {
        // A Varkande invitation carries the size and the privacy setting; the one-colour and
        // ranked options go with the other kind.
        QFuture<OnlineGameRow> created = varkande ? games.createVarkandeInvite(size, isPrivate, userId, username)
                                                        : games.createInvite(size, userId, username, options);
        // This step also turns the row future into the void future that `_act` expects. If
        // creating the game fails, the step is skipped and the error reaches the failure handler
        // in `_act`.
        return created.then(this, [this, username](const OnlineGameRow&) {
            _showMessage(username + QStringLiteral(" davet edildi — kabul etmesini bekle."));
        });
    });
}

void LobbyChatController::postOpenChallenge(LobbyGameChoice* choice) {
    if (!choice) return;
    const int size = choice->boardSize();
    const bool varkande = choice->varkande();
    const bool oneColor = choice->oneColor();
    const bool ranked = choice->ranked();
    // The key is fixed, so one challenge at a time can be on its way, whatever its settings.
    _act(QStringLiteral("post"), QStringLiteral("Açık oyun kurulamadı: "), [=, this](OnlineGameService& games) {
        return games.createOpenChallenge(size, varkande, oneColor, ranked).then(this, [this](const OpenChallengeRow&) {
            _showMessage(QStringLiteral("Açık oyun kuruldu — çevrimiçi olan herkes katılabilir."));
        });
    });
}

void LobbyChatController::joinOpenChallenge(const QString& challengeId) {
    _act(challengeId, QStringLiteral("Katılamadın — başka biri az önce katılmış olabilir: "),
         [this, challengeId](OnlineGameService& games) {
             return games.joinOpenChallenge(challengeId).then(this, [this](const OnlineGameRow& row) {
                 // The joined row itself says whether the game is Varkande, so no lookup through
                 // `openGame` is needed.
                 if (!_closed) emit openGameRequested(row.id, row.isVarkande);
             });
         });
}

void LobbyChatController::cancelOpenChallenge(const QString& challengeId) {
    // Success just unlocks the item; the card goes when the watched list next arrives without it.
    _act(challengeId, QStringLiteral("Kaldırılamadı: "),
         [challengeId](OnlineGameService& games) { return games.cancelOpenChallenge(challengeId); });
}

void LobbyChatController::respond(const QString& gameId, bool accept) {
    _act(gameId, QStringLiteral("İşlem başarısız: "), [this, gameId, accept](OnlineGameService& games) {
        return games.respondToInvite(gameId, accept).then(this, [this, gameId, accept] {
            // Accepting goes on to open the game, while declining ends here. Either way the id
            // stays locked until the answer has come.
            if (accept) openGame(gameId);
        });
    });
}

void LobbyChatController::cancelInvite(const QString& gameId) {
    _act(gameId, QStringLiteral("İptal edilemedi: "),
         [gameId](OnlineGameService& games) { return games.cancelOrLeave(gameId); });
}

void LobbyChatController::openGame(const QString& gameId) {
    if (_closed) return;
    // A row in either list already tells which kind of game it is, so no request is needed. The
    // viewer's own games are searched first.
    for (const QList<OnlineGameRow>* list : {&_myGames, &_publicGames}) {
        for (const OnlineGameRow& row : *list) {
            if (row.id == gameId) {
                emit openGameRequested(gameId, row.isVarkande);
                return;
            }
        }
    }
    // Not listed (yet): the row says which screen plays it; an unreadable one goes to the
    // online game screen, which reports why.
    QFuture<OnlineGameRow> loading;
    try {
        // `loadGame` may throw at once or return a future that fails; both paths end in the same
        // request with false.
        loading = _games().loadGame(gameId);
    } catch (const std::exception&) {
        emit openGameRequested(gameId, false);
        return;
    }
    loading
        .then(this,
              [this, gameId](const OnlineGameRow& row) {
                  if (!_closed) emit openGameRequested(gameId, row.isVarkande);
              })
        .onFailed(this, [this, gameId] {
            if (!_closed) emit openGameRequested(gameId, false);
        });
}

}  // namespace kestrin
