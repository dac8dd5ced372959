/*
 * Holds the single backend client in a QPointer, which turns null by itself when the application
 * object deletes the client, so instance() doesn't return a dangling pointer.
 */
#include "backend_client.h"

#include "supabase/supabase_client.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>

namespace kestrin {

namespace {

QPointer<supabase::SupabaseClient>& processClient() {
    static QPointer<supabase::SupabaseClient> client;
    return client;
}

}  // namespace

supabase::SupabaseClient* BackendClient::instance() {
    return processClient().data();
}

QFuture<void> BackendClient::initialize(const QUrl& projectUrl, const QString& publishableKey) {
    if (processClient()) {
        return QtFuture::makeReadyFuture();
    }
    // Owned by the application object, so that it goes before the network stack does.
    processClient() = new supabase::SupabaseClient(projectUrl, publishableKey, credentialService(),
                                                   QCoreApplication::instance());
    // The client is already visible through instance() while its session is still being restored;
    // a second initialize() during that time completes at once without waiting for it.
    return processClient()->initialize();
}

void BackendClient::reset() {
    delete processClient().data();
    processClient() = nullptr;
}

QString BackendClient::credentialService() {
    return QStringLiteral("%1 (%2)").arg(QCoreApplication::applicationName(), QSettings().fileName());
}

}  // namespace kestrin
