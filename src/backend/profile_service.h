#pragma once

#include <QFuture>
#include <QString>

#include <nlohmann/json.hpp>

namespace kestrin {

// One row of "profiles". The backend alone writes the rating and the rated-game count.
struct ProfileRow {
    QString id;
    QString username;
    int rating = 1500;
    int ratedGamesPlayed = 0;

    // From a backend row, which is outside input: "id" and "username" must be text, "rating"
    // and "rated_games_played" integers; anything else throws supabase::ResponseFormatError
    // naming the column.
    static ProfileRow fromRow(const nlohmann::json& row);
};

namespace supabase {
class SupabaseClient;
}

// The signed-in user's profile row. No state beyond the backend client.
class ProfileService {
public:
    // The process-wide BackendClient, looked up at each call.
    ProfileService() = default;
    // `client` must outlive the service (tests: one client per user).
    explicit ProfileService(supabase::SupabaseClient& client) : _client(&client) {}

    // The profile of the signed-in user, created with `username` when it does not exist yet.
    // Fails with StateError("Profil için giriş yapmış olman gerekiyor.") when nobody is signed
    // in; backend failures pass through.
    QFuture<ProfileRow> ensureMyProfile(const QString& username);

private:
    supabase::SupabaseClient* _client = nullptr;
};

}  // namespace kestrin
