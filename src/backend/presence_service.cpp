/*
 * Joins the lobby's presence channel and turns its raw presence state into a sorted user list.
 * join() opens the channel, hangs a PresenceRoster on it as a child and announces this user on
 * each subscription. Every presence sync rebuilds the set of present ids, queries the profiles it
 * lacks and delivers what the cache already holds; the query's answer fills the cache and delivers
 * again. The query snapshot and the set of pending ids keep overlapping syncs and answers
 * consistent.
 */
#include "presence_service.h"

#include "row_reader.h"
#include "service_support.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace kestrin {

using supabase::PostgrestQuery;
using supabase::RealtimeChannel;
using supabase::toJson;
using Json = nlohmann::json;

namespace {

constexpr int kDefaultRating = 1500;

// The announced rating of a presence: a number, truncated; 1500 when missing.
int announcedRating(const Json& meta) {
    const auto found = meta.find("rating");
    if (found == meta.end() || !found->is_number()) return kDefaultRating;
    const double rating = found->get<double>();
    // Checked before the cast because converting a double that does not fit an int is undefined.
    // NaN fails both comparisons and falls back as well. 1620.7 gives 1620, 5e9 gives 1500.
    return rating > -1e9 && rating < 1e9 ? static_cast<int>(rating) : kDefaultRating;
}

// The list of one lobby channel: present ids from the presence state, names and ratings from
// a cache of "profiles" rows. A child of the channel, gone with it.
class PresenceRoster : public QObject {
public:
    PresenceRoster(supabase::SupabaseClient& client, std::function<void(const QList<OnlineUser>&)> onUsers,
                   RealtimeChannel* channel)
        : QObject(channel), _client(client), _channel(channel), _onUsers(std::move(onUsers)) {}

    // Delivers without waiting for the lookup, so users already cached appear at once and new ones
    // follow with the query's answer.
    void sync() {
        _present.clear();
        for (const auto& metas : _channel->presenceState()) {
            for (const auto& meta : metas) {
                const auto userId = supabase::stringMember(meta, "user_id");
                if (!userId || !supabase::stringMember(meta, "username")) continue;
                // Insert replaces, so a user present through several connections counts once, with
                // the rating of the entry read last.
                _present.insert(*userId, announcedRating(meta));
            }
        }
        QStringList unknown;
        for (auto it = _present.cbegin(); it != _present.cend(); ++it) {
            const auto cached = _profiles.constFind(it.key());
            // Compares announcement with announcement, not with the profile's rating. If a member
            // announces 1500 and its row says 1540, the entry stays current until the announcement
            // changes, which costs one query and not one per sync.
            const bool current = cached != _profiles.cend() && cached->announcedRating == it.value();
            if (!current && !_lookingUp.contains(it.key())) unknown.append(it.key());
        }
        if (!unknown.isEmpty()) _lookUp(unknown);
        _deliver();
    }

private:
    struct CachedProfile {
        std::optional<OnlineUser> user;  // none: the id has no profile
        // The announcement that was in force when the lookup was sent; the rating shown to users
        // is the one inside `user`.
        int announcedRating = kDefaultRating;
    };

    void _lookUp(const QStringList& ids) {
        QHash<QString, int> requested;
        QList<supabase::FilterValue> values;
        for (const auto& id : ids) {
            // A snapshot, since another sync may rebuild _present before the answer arrives. A
            // rating that changed meanwhile then differs from the stored one and is looked up by a
            // later sync.
            requested.insert(id, _present.value(id));
            _lookingUp.insert(id);
            values.append(id);
        }
        _client.execute(PostgrestQuery::table("profiles").select("id,username,rating").in("id", values))
            .then(this,
                  [this, requested](const Json& rows) {
                      // Each requested id first counts as having no profile, then the rows fill in
                      // those that do. Ids left empty are remembered too, so they are not queried
                      // again until their announcement changes.
                      for (auto it = requested.cbegin(); it != requested.cend(); ++it) {
                          _profiles.insert(it.key(), {std::nullopt, it.value()});
                      }
                      for (const auto& row : rows.is_array() ? rows : Json::array()) {
                          try {
                              const RowReader reader(row, "Profil");
                              OnlineUser user{reader.requiredText("id"), reader.requiredText("username"), kDefaultRating};
                              // An unreadable rating costs only the rating, which stays 1500. A
                              // bad id or username is caught by the outer handler and drops the
                              // row.
                              try {
                                  user.rating = reader.optionalInteger("rating").value_or(kDefaultRating);
                              } catch (const supabase::ResponseFormatError&) {
                              }
                              if (requested.contains(user.userId)) {
                                  _profiles[user.userId].user = user;
                              }
                          } catch (const supabase::ResponseFormatError&) {
                          }
                      }
                      _finishLookUp(requested);
                      _deliver();
                  })
            .onFailed(this, [this, requested] { _finishLookUp(requested); });
    }

    // Runs after success and failure alike. After a failure the cache is untouched, so the ids
    // count as unknown again and the next sync retries them.
    void _finishLookUp(const QHash<QString, int>& requested) {
        for (auto it = requested.cbegin(); it != requested.cend(); ++it) _lookingUp.remove(it.key());
    }

    void _deliver() {
        QList<OnlineUser> users;
        for (auto it = _present.cbegin(); it != _present.cend(); ++it) {
            const auto cached = _profiles.constFind(it.key());
            // An id whose first lookup is pending is left out; one being read again keeps showing
            // its old profile meanwhile.
            if (cached != _profiles.cend() && cached->user) users.append(*cached->user);
        }
        // Names equal but for case, such as "Ali" and "ali", fall back to the user id; the hash's
        // own order could change between deliveries.
        std::sort(users.begin(), users.end(), [](const OnlineUser& a, const OnlineUser& b) {
            const int order = a.username.toLower().compare(b.username.toLower());
            return order != 0 ? order < 0 : a.userId < b.userId;
        });
        _onUsers(users);
    }

    supabase::SupabaseClient& _client;
    RealtimeChannel* _channel;
    std::function<void(const QList<OnlineUser>&)> _onUsers;
    QHash<QString, int> _present;  // user id -> announced rating
    // Entries of users who left are kept, so someone returning with the same announced rating
    // needs no query.
    QHash<QString, CachedProfile> _profiles;
    QSet<QString> _lookingUp;
};

}  // namespace

void PresenceService::join(const QString& username, std::function<void(const QList<OnlineUser>&)> onUsers,
                           int rating) {
    // Checked before leave(), so a call without a signed-in user keeps a lobby joined earlier.
    const auto me = service_support::signedInUser(_client);
    if (!me) return;
    leave();
    RealtimeChannel* channel = _client.channel(QStringLiteral("lobby-presence"));
    _channel = channel;
    auto* roster = new PresenceRoster(_client, std::move(onUsers), channel);
    channel->onPresenceSync([roster] { roster->sync(); });
    // Fixed at join: a later change of name or rating is announced only by joining again.
    const Json payload = {
        {"user_id", toJson(me->id)},
        {"username", toJson(username)},
        {"rating", rating},
        {"online_at", service_support::localNowText()},
    };
    // A rejoined channel has forgotten this client's presence: track it again each time.
    channel->subscribe([channel, payload](supabase::ChannelStatus status, const QString&) {
        if (status == supabase::ChannelStatus::Subscribed) channel->track(payload);
    });
}

// Clears _channel before the asynchronous part, which makes a second call return at once. The
// continuations are bound to the channel and capture nothing of the service, because the
// destructor calls this too and the service may be gone when untrack() answers. The channel is
// unsubscribed whether or not untracking succeeded.
void PresenceService::leave() {
    if (!_channel) return;
    RealtimeChannel* channel = _channel;
    _channel = nullptr;
    channel->untrack()
        .then(channel, [channel] { channel->unsubscribe(); })
        .onFailed(channel, [channel] { channel->unsubscribe(); });
}

}  // namespace kestrin
