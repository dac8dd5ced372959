#include "service_support.h"

#include "storage/local_time.h"

namespace kestrin::service_support {

std::optional<SignedInUser> signedInUser(supabase::SupabaseClient& client) {
    const auto user = client.auth().currentUser();
    if (!user) return std::nullopt;
    SignedInUser signedIn{user->id, std::nullopt};
    if (const auto name = supabase::stringMember(user->userMetadata, "username")) {
        signedIn.username = *name;
    } else if (!user->email.isEmpty()) {
        signedIn.username = user->email.section(u'@', 0, 0);
    }
    return signedIn;
}

QString nameOrPlayer(const std::optional<SignedInUser>& user) {
    return user && user->username ? *user->username : QStringLiteral("Oyuncu");
}

std::string localNowText() { return toLocalIsoString(currentTimestamp()); }

}  // namespace kestrin::service_support
