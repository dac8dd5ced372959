/*
 * Gives the online services their common view of the signed-in user, the shared client and
 * single-row updates. A missing client surfaces as a StateError from processClient(), whereas a
 * signed-out user is simply none.
 */
#include "service_support.h"

#include "auth_service.h"
#include "backend_client.h"

#include "backend/supabase/postgrest_query.h"
#include "core/errors.h"
#include "storage/local_time.h"

namespace kestrin::service_support {

std::optional<SignedInUser> signedInUser(supabase::SupabaseClient& client) {
    const auto user = client.auth().currentUser();
    if (!user) return std::nullopt;
    return SignedInUser{user->id, AuthService::usernameOf(*user)};
}

supabase::SupabaseClient& processClient() {
    auto* client = BackendClient::instance();
    if (!client) throw StateError("Çevrimiçi oyun için sunucu bağlantısı kurulmamış.");
    return *client;
}

QString nameOrPlayer(const std::optional<SignedInUser>& user) {
    return user && user->username ? *user->username : QStringLiteral("Oyuncu");
}

std::string localNowText() { return toLocalIsoString(currentTimestamp()); }

QFuture<nlohmann::json> updateOne(supabase::SupabaseClient& client, const QString& table, const QString& id,
                                  nlohmann::json changes, const QString& columns) {
    // select() makes the server send back the changed rows, which is the only way the continuation
    // can tell a stored change from one that matched nothing. The empty answer becomes a
    // DatabaseError, so callers handle it like a failure reported by the backend.
    return client
        .execute(supabase::PostgrestQuery::table(table).update(std::move(changes)).eq("id", id).select(columns))
        .then(&client, [](const nlohmann::json& rows) {
            if (!rows.is_array() || rows.empty()) {
                throw supabase::DatabaseError(
                    QStringLiteral("Kayıt bulunamadı ya da bu kaydı değiştirme iznin yok; hiçbir şey değişmedi."),
                    404, QStringLiteral("PGRST116"));
            }
            return rows.front();
        });
}

}  // namespace kestrin::service_support
