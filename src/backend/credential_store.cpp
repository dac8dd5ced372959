/*
 * Keeps one remembered login split between QSettings, which holds the user name and an on/off
 * flag, and the system keychain, which holds the password. Loading, saving and clearing each wrap
 * their work in a step and chain it behind the previous one, so the steps of all instances run in
 * call order. A step that touches the keychain ends in a job whose future finishes with the job,
 * and only then may the next step start.
 */
#include "credential_store.h"

#include "backend_client.h"

#include <QCoreApplication>
#include <QPromise>
#include <QSettings>

#include <qt6keychain/keychain.h>

#include <functional>
#include <memory>
#include <utility>

namespace kestrin {

namespace {

const QString enabledKey = QStringLiteral("remember_enabled");
const QString usernameKey = QStringLiteral("remember_username");
const QString passwordEntry = QStringLiteral("remember_password");

// The end of the process-wide queue of credential work.
QFuture<void>& queueTail() {
    static QFuture<void> tail = QtFuture::makeReadyFuture();
    return tail;
}

// Runs `step` once every step queued before it has finished; the returned future finishes
// when the step's own future does.
QFuture<void> enqueue(std::function<QFuture<void>()> step) {
    // The unwrap makes the tail finish with the future the step returns, not when the step itself
    // returns; without it the next step could start while a keychain job is still running. The
    // context object makes steps run in the application object's thread, so that object must exist
    // by then.
    queueTail() = queueTail().then(QCoreApplication::instance(), std::move(step)).unwrap();
    return queueTail();
}

// Starts a keychain job and finishes the future with the job, handing it to `onFinished` first.
QFuture<void> runJob(QKeychain::Job* job, std::function<void(const QKeychain::Job&)> onFinished = {}) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The job deletes itself once finished, so callers pass a fresh one and never free it.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(passwordEntry);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [promise, onFinished = std::move(onFinished)](QKeychain::Job* finished) {
                         if (onFinished) {
                             // Runs before the promise finishes, so a setting written here is in
                             // place when the next queued step starts. A failed job still finishes
                             // the future normally; only this callback sees the error.
                             onFinished(*finished);
                         }
                         promise->finish();
                     });
    job->start();
    return promise->future();
}

}  // namespace

CredentialStore::CredentialStore(QString credentialService)
    : _credentialService(std::move(credentialService)) {}

QString CredentialStore::defaultCredentialService() {
    return BackendClient::credentialService();
}

QFuture<std::optional<SavedCredentials>> CredentialStore::load() const {
    // Shared because std::function accepts only copyable callables and QPromise can only be moved.
    auto promise = std::make_shared<QPromise<std::optional<SavedCredentials>>>();
    promise->start();
    enqueue([service = _credentialService, promise] {
        const QSettings settings;
        const QString username = settings.value(usernameKey).toString();
        // A missing flag reads as false, and the keychain is then not touched at all.
        if (!settings.value(enabledKey, false).toBool() || username.isEmpty()) {
            promise->addResult(std::nullopt);
            promise->finish();
            return QtFuture::makeReadyFuture();
        }
        return runJob(new QKeychain::ReadPasswordJob(service), [promise, username](const QKeychain::Job& job) {
            const QString password =
                job.error() == QKeychain::NoError ? static_cast<const QKeychain::ReadPasswordJob&>(job).textData()
                                                  : QString();
            // A failed read and a stored empty password both arrive here as an empty string and
            // count as no login.
            promise->addResult(password.isEmpty() ? std::nullopt
                                                  : std::optional<SavedCredentials>({username, password}));
            promise->finish();
        });
    });
    return promise->future();
}

QFuture<void> CredentialStore::save(const QString& username, const QString& password) const {
    return enqueue([service = _credentialService, username, password] {
        QSettings().setValue(usernameKey, username);
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setTextData(password);
        return runJob(job, [](const QKeychain::Job& finished) {
            // After a failed write the user name stays in the settings, but the false flag makes
            // load() ignore it.
            QSettings().setValue(enabledKey, finished.error() == QKeychain::NoError);
        });
    });
}

QFuture<void> CredentialStore::clear() const {
    return enqueue([service = _credentialService] {
        QSettings().remove(usernameKey);
        return runJob(new QKeychain::DeletePasswordJob(service),
                      [](const QKeychain::Job&) { QSettings().setValue(enabledKey, false); });
    });
}

}  // namespace kestrin
