/*
 * Hands out the built-in project URL and key as QString and judges whether they name a real
 * backend.
 */
#include "supabase_config.h"

#include "supabase_config_values.h"

namespace kestrin {

QString SupabaseConfig::projectUrl() {
    return QString::fromUtf8(supabase_config_values::projectUrl);
}

QString SupabaseConfig::publishableKey() {
    return QString::fromUtf8(supabase_config_values::publishableKey);
}

bool SupabaseConfig::isConfigured() {
    return isConfigured(projectUrl(), publishableKey());
}

bool SupabaseConfig::isConfigured(const QString& projectUrl, const QString& publishableKey) {
    // The prefix test is case-sensitive, and a plain http address, even a local one, counts as not
    // configured.
    return projectUrl.startsWith(QStringLiteral("https://")) &&
           !projectUrl.contains(QStringLiteral("YOUR-PROJECT")) &&
           !publishableKey.contains(QStringLiteral("YOUR-ANON"));
}

}  // namespace kestrin
