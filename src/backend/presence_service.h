#pragma once

#include "backend/service_support.h"
#include "backend/supabase/supabase_client.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

namespace kestrin {

// A user present in the lobby.
struct OnlineUser {
    QString userId;
    QString username;
    int rating = 1500;
};

// Who is in the lobby: the realtime presence channel "lobby-presence". Each member tracks its
// id, name and rating there, but those payloads are written by the other clients and anyone
// can forge them; so the list shows each present user id with the name and rating of its
// "profiles" row (read once per sync for the ids not yet known, and again when a member's
// announced rating changes). Ids without a profile are left out.
class PresenceService {
public:
    // By default the process-wide client; tests give each user a client of their own.
    explicit PresenceService(supabase::SupabaseClient& client = service_support::processClient())
        : _client(client) {}
    ~PresenceService() { leave(); }
    PresenceService(const PresenceService&) = delete;
    PresenceService& operator=(const PresenceService&) = delete;

    // Joins the lobby (after leaving it, when joined already) and tracks this user's presence
    // after every (re)subscription. onUsers receives the whole list, one entry per user, sorted
    // by name ignoring case, the user's own entry included. Does nothing when nobody is signed in.
    void join(const QString& username, std::function<void(const QList<OnlineUser>&)> onUsers, int rating = 1500);
    // Untracks and leaves the channel; a second call does nothing.
    void leave();

private:
    supabase::SupabaseClient& _client;
    QPointer<supabase::RealtimeChannel> _channel;
};

}  // namespace kestrin
