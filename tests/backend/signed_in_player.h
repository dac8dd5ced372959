#pragma once

// Users of the local backend emulator for end-to-end tests: each signed in on a client of its
// own, as each application window is.

#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/online_game_service.h"
#include "backend/supabase/supabase_client.h"

#include <QUrl>
#include <QUuid>

#include <memory>

// One signed-in user with their own client.
struct Player {
    std::unique_ptr<kestrin::supabase::SupabaseClient> client;
    QString id;
    QString username;
    QString email;
    std::unique_ptr<kestrin::OnlineGameService> games;
};

inline constexpr const char* kTestPlayerPassword = "correct-horse-7";

inline QString uniqueSuffix() { return QUuid::createUuid().toString(QUuid::Id128).left(10); }

// A client of its own, reaching the emulator at `url` (a relay in front of it) or directly.
inline std::unique_ptr<kestrin::supabase::SupabaseClient> newClient(const Emulator& emulator, const QUrl& url) {
    return std::make_unique<kestrin::supabase::SupabaseClient>(
        url.isEmpty() ? emulator.url : url, emulator.publishableKey, QStringLiteral("morvelo-e2e-") + uniqueSuffix());
}

// A new account named `prefix` plus a unique suffix, signed in. On failure the id stays empty.
inline Player signUpPlayer(const Emulator& emulator, const QString& prefix, const QUrl& url = {}) {
    Player player;
    player.client = newClient(emulator, url);
    const QString suffix = uniqueSuffix();
    player.username = prefix + u'_' + suffix;
    player.email = QStringLiteral("%1-%2@example.org").arg(prefix, suffix);
    const auto outcome = settle(player.client->auth().signUp(player.email, QString::fromLatin1(kTestPlayerPassword),
                                                             {{"username", player.username.toStdString()}}));
    if (outcome.value && outcome.value->session) {
        player.id = outcome.value->session->user.id;
    } else {
        qWarning("sign-up of %s %s", qPrintable(player.username), qPrintable(outcome.describe()));
    }
    player.games = std::make_unique<kestrin::OnlineGameService>(*player.client);
    return player;
}

// The same user signed in on another client: a second window. On failure the id stays empty.
inline Player signInAgain(const Emulator& emulator, const Player& user, const QUrl& url = {}) {
    Player window;
    window.client = newClient(emulator, url);
    window.username = user.username;
    window.email = user.email;
    const auto outcome =
        settle(window.client->auth().signInWithPassword(user.email, QString::fromLatin1(kTestPlayerPassword)));
    if (outcome.value) {
        window.id = outcome.value->user.id;
    } else {
        qWarning("sign-in of %s %s", qPrintable(user.username), qPrintable(outcome.describe()));
    }
    window.games = std::make_unique<kestrin::OnlineGameService>(*window.client);
    return window;
}
