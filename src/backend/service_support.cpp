#include "service_support.h"

#include "auth_service.h"
#include "backend_client.h"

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

}  // namespace kestrin::service_support
