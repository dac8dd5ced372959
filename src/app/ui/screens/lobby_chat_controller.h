#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "backend/online_game_row.h"
#include "backend/presence_service.h"
#include "ui/screens/chat_feed.h"
#include "ui/screens/lobby_game_choice.h"

namespace kestrin {

namespace supabase {
class SupabaseClient;
class RealtimeChannel;
}  // namespace supabase
class OnlineGameService;
class LobbyChatService;

// The lobby ("Sohbet Odası"): who is online with their ratings, the lobby chat, my
// invitations and running games, the open challenges and other people's games, each list
// replaced whole by its subscription. From here a user invites, posts, withdraws and joins
// challenges, answers invitations and opens games. Every action reports its failure as a
// message and changes no list; an item's buttons wait while an action on it runs.
class LobbyChatController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The name the home screen greets, under which this user chats and is present.
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    // Chat: a list of {id, username, content, time, mine, initial}.
    Q_PROPERTY(QVariantList messages READ messages NOTIFY chatChanged)
    Q_PROPERTY(bool chatLoading READ chatLoading NOTIFY chatChanged)
    Q_PROPERTY(QString chatError READ chatError NOTIFY chatChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY chatChanged)
    // One map per online user, sorted by name: userId, username, rating, me, initial,
    // name ("… (sen)" for me), ratingText ("1500 puan"), chipLabel.
    Q_PROPERTY(QVariantList onlineUsers READ onlineUsers NOTIFY onlineChanged)
    Q_PROPERTY(QString onlineCountText READ onlineCountText NOTIFY onlineChanged)
    Q_PROPERTY(QString onlineTitle READ onlineTitle NOTIFY onlineChanged)
    // The strips' cards, each {id, title, subtitle, busy} and:
    // my games: kind "outgoing", "incoming" or "active"; open challenges: mine.
    Q_PROPERTY(QVariantList myGameCards READ myGameCards NOTIFY listsChanged)
    Q_PROPERTY(QVariantList openChallengeCards READ openChallengeCards NOTIFY listsChanged)
    Q_PROPERTY(QVariantList publicGameCards READ publicGameCards NOTIFY listsChanged)

public:
    // Uses the process-wide backend client.
    explicit LobbyChatController(QObject* parent = nullptr) : LobbyChatController(nullptr, parent) {}
    // Uses `client`, which must outlive the controller (tests: one client per user).
    explicit LobbyChatController(supabase::SupabaseClient& client, QObject* parent = nullptr)
        : LobbyChatController(&client, parent) {}
    ~LobbyChatController() override;

    QString displayName() const { return _displayName; }
    void setDisplayName(const QString& name);

    // Starts everything at once: the chat, the presence (with my profile's rating) and the
    // three lists.
    Q_INVOKABLE void open();
    // Shows a lobby without a backend, for previews and screenshots: a JSON object with
    // "viewerId", "users" ([{user_id, username, rating}]), "myGames", "publicGames"
    // (rows of "online_games"), "challenges" (rows of "open_challenges") and "messages" (rows of
    // "lobby_messages"). False, with a message, for data that cannot be read.
    Q_INVOKABLE bool preview(const QString& json);
    // The screen is closing: the channels are left, the presence too, and late answers dropped.
    Q_INVOKABLE void close();

    QVariantList messages() const { return _chatFeed->rows(); }
    bool chatLoading() const { return _chatFeed->loading(); }
    QString chatError() const { return _chatFeed->error(); }
    bool sending() const { return _chatFeed->sending(); }
    QVariantList onlineUsers() const;
    QString onlineCountText() const;
    QString onlineTitle() const;
    QVariantList myGameCards() const;
    QVariantList openChallengeCards() const;
    QVariantList publicGameCards() const;

    const QList<OnlineUser>& online() const { return _online; }
    const QList<OnlineGameRow>& myGames() const { return _myGames; }
    const QList<OnlineGameRow>& publicGames() const { return _publicGames; }
    const QList<OpenChallengeRow>& openChallenges() const { return _challenges; }
    const QList<LobbyMessage>& chatMessages() const { return _chatFeed->messages(); }
    // The chat and the three lists are followed.
    bool isFollowing() const;

    // Sends the trimmed text under the display name; false (nothing sent) for a blank text or
    // while a message is being sent.
    Q_INVOKABLE bool sendChat(const QString& text);
    Q_INVOKABLE void invite(const QString& userId, const QString& username, kestrin::LobbyGameChoice* choice);
    Q_INVOKABLE void postOpenChallenge(kestrin::LobbyGameChoice* choice);
    // Takes the challenge and opens the new game.
    Q_INVOKABLE void joinOpenChallenge(const QString& challengeId);
    Q_INVOKABLE void cancelOpenChallenge(const QString& challengeId);
    // Accepting opens the game.
    Q_INVOKABLE void respond(const QString& gameId, bool accept);
    Q_INVOKABLE void cancelInvite(const QString& gameId);
    // Asks for the screen that plays the game (openGameRequested).
    Q_INVOKABLE void openGame(const QString& gameId);

signals:
    void displayNameChanged();
    void chatChanged();
    void onlineChanged();
    void listsChanged();
    void chatScrollRequested();
    void chatTextReturned(const QString& text);
    void messageRequested(const QString& text);
    void openGameRequested(const QString& gameId, bool isVarkande);

private:
    LobbyChatController(supabase::SupabaseClient* client, QObject* parent);
    supabase::SupabaseClient& _backend();
    OnlineGameService& _games();
    void _joinPresence();
    void _watchLists();
    // Runs a backend action on the item `itemId`, whose buttons wait meanwhile; a failure is
    // shown after `failurePrefix`. `action` chains what follows a success.
    void _act(const QString& itemId, const QString& failurePrefix,
              const std::function<QFuture<void>(OnlineGameService&)>& action);
    void _finishAction(const QString& itemId);
    void _showMessage(const QString& text);
    bool _isMe(const QString& userId) const { return _myUserId && *_myUserId == userId; }
    QString _myGameSubtitle(const OnlineGameRow& row) const;

    supabase::SupabaseClient* _client = nullptr;
    std::unique_ptr<OnlineGameService> _gameService;
    std::unique_ptr<LobbyChatService> _chat;
    std::unique_ptr<PresenceService> _presence;
    ChatFeed* _chatFeed;
    QPointer<supabase::RealtimeChannel> _myGamesChannel;
    QPointer<supabase::RealtimeChannel> _publicGamesChannel;
    QPointer<supabase::RealtimeChannel> _challengesChannel;
    QString _displayName;
    std::optional<QString> _myUserId;
    QList<OnlineUser> _online;
    QList<OnlineGameRow> _myGames;
    QList<OnlineGameRow> _publicGames;
    QList<OpenChallengeRow> _challenges;
    QSet<QString> _busyIds;
    bool _opened = false;
    bool _closed = false;
};

}  // namespace kestrin
