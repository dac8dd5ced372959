/*
 * Keeps a session in two halves: the user JSON is written to QSettings at once, while the refresh
 * token goes through asynchronous keychain jobs. The jobs are chained on _lastJob, so each starts
 * after the one before it has ended, and a load() called after a save() reads the token that save
 * wrote. A keychain error finishes a job just as success does, so a failure does not hold up the
 * queue.
 */
#include "session_store.h"

#include <QPromise>
#include <QSettings>

#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace kestrin::supabase {

namespace {

// Gives the queue a finished head. A default-constructed QFuture counts as cancelled, and then()
// on it would not run the first job.
QFuture<void> finishedFuture() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// Starts a keychain job and finishes the returned future when it is done, whatever the outcome.
QFuture<void> runJob(QKeychain::Job* job, std::function<void(QKeychain::Job*)> onFinished = {}) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    job->setAutoDelete(true);
    // Without protected storage the job must end in an error instead of writing the token as plain
    // text.
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [promise, onFinished = std::move(onFinished)](QKeychain::Job* finished) {
                         if (onFinished) {
                             onFinished(finished);
                         }
                         promise->finish();
                     });
    job->start();
    return promise->future();
}

}  // namespace

SessionStore::SessionStore(QString storageKey, QString credentialService, QObject* parent)
    : QObject(parent),
      _storageKey(std::move(storageKey)),
      _credentialService(std::move(credentialService)),
      _lastJob(finishedFuture()) {}

QString SessionStore::settingsKey() const {
    // Service "App" and key "sb-abc-auth-token" give "supabase/App/sb-abc-auth-token/user".
    return QStringLiteral("supabase/%1/%2/user").arg(_credentialService, _storageKey);
}

QFuture<void> SessionStore::enqueue(std::function<QFuture<void>()> start) {
    _lastJob = _lastJob.then(this, std::move(start)).unwrap();
    return _lastJob;
}

QFuture<std::optional<StoredSession>> SessionStore::load() {
    // Shared because QPromise cannot be copied, while the std::function holding the callback needs
    // a copyable one.
    auto promise = std::make_shared<QPromise<std::optional<StoredSession>>>();
    promise->start();
    const auto userJson = parseJson(QSettings().value(settingsKey()).toString().toUtf8());
    auto user = userJson ? AuthUser::fromJson(*userJson) : std::nullopt;
    if (!user) {
        QSettings().remove(settingsKey());
        promise->addResult(std::nullopt);
        promise->finish();
        return promise->future();
    }
    enqueue([this, promise, user = std::move(*user)] {
        auto* job = new QKeychain::ReadPasswordJob(_credentialService);
        job->setKey(_storageKey);
        return runJob(job, [key = settingsKey(), promise, user](QKeychain::Job* finished) {
            const auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
            // A read error and an empty token are treated alike: the user entry is removed too, so
            // half a session is not restored.
            const QString token = read->error() == QKeychain::NoError ? read->textData() : QString();
            if (token.isEmpty()) {
                QSettings().remove(key);
                promise->addResult(std::nullopt);
            } else {
                promise->addResult(StoredSession{token, user});
            }
            promise->finish();
        });
    });
    return promise->future();
}

QFuture<void> SessionStore::save(const AuthSession& session) {
    QSettings().setValue(settingsKey(), QString::fromUtf8(serializeJson(session.user.json)));
    return enqueue([this, token = session.refreshToken] {
        auto* job = new QKeychain::WritePasswordJob(_credentialService);
        job->setKey(_storageKey);
        job->setTextData(token);
        return runJob(job);
    });
}

QFuture<void> SessionStore::clear() {
    // Removed before the keychain job runs, so a load() called right afterwards already answers
    // none.
    QSettings().remove(settingsKey());
    return enqueue([this] {
        auto* job = new QKeychain::DeletePasswordJob(_credentialService);
        job->setKey(_storageKey);
        return runJob(job);
    });
}

}  // namespace kestrin::supabase
