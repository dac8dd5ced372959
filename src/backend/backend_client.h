#pragma once

#include <QFuture>
#include <QString>
#include <QUrl>

namespace kestrin {

namespace supabase {
class SupabaseClient;
}

// The application's one connection to its backend project, shared by every online service.
// It exists only after `initialize`: start-up creates it when the build is configured for a
// project, tests create it for the local emulator. Without it nothing online exists.
class BackendClient {
public:
    // The process-wide client, or null when none has been created.
    static supabase::SupabaseClient* instance();

    // Creates the process-wide client for `projectUrl` and restores the session of an earlier
    // run; completes when that is decided. Only the first call creates a client: later calls
    // complete at once. The client lives until the application object is destroyed.
    static QFuture<void> initialize(const QUrl& projectUrl, const QString& publishableKey);

    // Destroys the process-wide client (tests that need a fresh start).
    static void reset();

    // The credential-storage service under which the session and the remembered password are
    // kept. It names the settings file too, so that two windows started with separate settings
    // folders never share (and overwrite) each other's stored secrets.
    static QString credentialService();
};

}  // namespace kestrin
