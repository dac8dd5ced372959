/*
 * Fetches the signed-in user's profile row, inserts it when there is none, and checks each column
 * before a ProfileRow is built. ensureMyProfile chains the select, the optional insert and
 * fromRow, so a column that fails its check surfaces as a failed future rather than an exception
 * at the caller.
 */
#include "profile_service.h"

#include "backend_client.h"
#include "core/errors.h"
#include "future_results.h"
#include "supabase/backend_error.h"
#include "supabase/postgrest_query.h"
#include "supabase/supabase_client.h"

#include <limits>

namespace kestrin {

namespace {

using supabase::PostgrestQuery;

// Never returns, which lets the callers dereference `value` right after their check.
[[noreturn]] void rejectColumn(const char* column, const char* expected) {
    throw supabase::ResponseFormatError(
        QStringLiteral("A profile row's \"%1\" is not %2").arg(QLatin1String(column), QLatin1String(expected)));
}

QString textColumn(const nlohmann::json& row, const char* column) {
    const auto value = row.find(column);
    if (value == row.end() || !value->is_string()) {
        rejectColumn(column, "text");
    }
    return supabase::stringOrEmpty(*value);
}

int integerColumn(const nlohmann::json& row, const char* column) {
    const auto value = row.find(column);
    // A JSON number written as 1500.0 is a float and is refused here.
    if (value == row.end() || !value->is_number_integer()) {
        rejectColumn(column, "an integer");
    }
    // Read wide first: 3000000000 reaches the range check as itself instead of being narrowed to
    // some other int.
    const auto number = value->get<long long>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        rejectColumn(column, "an integer in range");
    }
    return static_cast<int>(number);
}

}  // namespace

ProfileRow ProfileRow::fromRow(const nlohmann::json& row) {
    if (!row.is_object()) {
        throw supabase::ResponseFormatError(QStringLiteral("A profile row is not an object"));
    }
    return ProfileRow{textColumn(row, "id"), textColumn(row, "username"), integerColumn(row, "rating"),
                      integerColumn(row, "rated_games_played")};
}

QFuture<ProfileRow> ProfileService::ensureMyProfile(const QString& username) {
    // A client given at construction wins. With neither client available the call fails as if
    // nobody were signed in.
    auto* client = _client ? _client : BackendClient::instance();
    const auto user = client ? client->auth().currentUser() : std::nullopt;
    if (!user) {
        return failedFuture<ProfileRow>(StateError("Profil için giriş yapmış olman gerekiyor."));
    }
    const QString userId = user->id;
    return client->execute(PostgrestQuery::table("profiles").select().eq("id", userId).maybeSingle())
        .then(client,
              [client, userId, username](const nlohmann::json& row) {
                  // An existing row passes through unchanged, so `username` matters only for a new
                  // profile. Both branches return a future of a row, which unwrap() flattens for
                  // the last step.
                  if (!row.is_null()) {
                      return QtFuture::makeReadyFuture(row);
                  }
                  // Sends only id and username. The rating and game count must come back with the
                  // stored row, since fromRow requires them.
                  return client->execute(PostgrestQuery::table("profiles")
                                             .insert({{"id", userId.toStdString()},
                                                      {"username", username.toStdString()}})
                                             .select()
                                             .single());
              })
        .unwrap()
        .then([](const nlohmann::json& row) { return ProfileRow::fromRow(row); });
}

}  // namespace kestrin
