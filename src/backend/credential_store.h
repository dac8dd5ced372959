#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace kestrin {

struct SavedCredentials {
    QString username;
    QString password;
};

// The remembered login of "Beni hatırla": "remember_enabled" and "remember_username" in the
// preferences (QSettings), the password only in the operating system's protected credential
// storage (QtKeychain, no plain-file fallback). No state of its own: every instance of the
// process shares one queue, so each write completes before the next one starts and a load
// sees every write started before it. The futures never fail.
class CredentialStore {
public:
    // `credentialService` names the credential-storage entry's service (tests use their own).
    explicit CredentialStore(QString credentialService = defaultCredentialService());

    // The remembered login; none unless "remember_enabled" is true and both the user name and
    // the stored password exist (an unavailable credential storage counts as no password).
    QFuture<std::optional<SavedCredentials>> load() const;
    // Writes the user name, then the password, then sets "remember_enabled". When the password
    // cannot be stored, "remember_enabled" is set to false instead: nothing is remembered.
    QFuture<void> save(const QString& username, const QString& password) const;
    // Removes the user name and the password, then sets "remember_enabled" to false.
    QFuture<void> clear() const;

    static QString defaultCredentialService();

private:
    QString _credentialService;
};

}  // namespace kestrin
