#pragma once

#include "auth_protocol.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>

namespace kestrin::supabase {

struct StoredSession {
    QString refreshToken;
    AuthUser user;
};

// Keeps the signed-in session on the device between runs. The refresh token goes only to the
// operating system's protected credential storage (through QtKeychain, never a plain-file
// fallback); the user object, which holds no secret, goes to QSettings. The access token is not
// kept at all: a restored session starts with a refresh.
class SessionStore : public QObject {
    Q_OBJECT

public:
    // `storageKey` names this project's session ("sb-<ref>-auth-token"); `credentialService`
    // is the service name of the credential storage entry (the application's name).
    SessionStore(QString storageKey, QString credentialService, QObject* parent = nullptr);

    // The stored session, or none when there is none or it cannot be read completely (an
    // incomplete one is removed). Never fails.
    QFuture<std::optional<StoredSession>> load();
    // Replace or remove the stored session. Writes happen in call order and the futures finish
    // when they are done; a failure to write leaves the session unremembered and is otherwise
    // ignored (the futures never fail).
    QFuture<void> save(const AuthSession& session);
    QFuture<void> clear();

private:
    QString settingsKey() const;
    // Runs `start` once every earlier credential-storage job has finished.
    QFuture<void> enqueue(std::function<QFuture<void>()> start);

    QString _storageKey;
    QString _credentialService;
    QFuture<void> _lastJob;
};

}  // namespace kestrin::supabase
