#pragma once

#include <QString>

namespace kestrin {

// The backend project the application talks to, fixed at build time (CMake cache variables
// MORVELO_SUPABASE_URL and MORVELO_SUPABASE_PUBLISHABLE_KEY). The defaults are templates that
// mean "no backend": the application then runs offline. README.md ("Running Morvelo online")
// explains how to set them.
class SupabaseConfig {
public:
    static QString projectUrl();
    static QString publishableKey();

    // True exactly when the URL is https, and neither the URL nor the key still holds its
    // template marker.
    static bool isConfigured();
    static bool isConfigured(const QString& projectUrl, const QString& publishableKey);
};

}  // namespace kestrin
