#pragma once

// New accounts on the local backend emulator, for tests and probes with several users.

#include "backend/e2e_support.h"
#include "backend/supabase/supabase_client.h"

#include <QString>
#include <QUuid>

#include <optional>

struct TestAccount {
    QString id;
    QString username;
};

// A name that no earlier run used: prefix + "_" + ten hex digits.
inline QString uniqueTestName(const QString& prefix) {
    return prefix + u'_' + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

// Signs `client` up as a new user named after `prefix` (e-mail confirmation must be off, so
// that the sign-up opens a session); none, with a warning, when it failed.
inline std::optional<TestAccount> signUpTestAccount(kestrin::supabase::SupabaseClient& client, const QString& prefix) {
    const QString name = uniqueTestName(prefix);
    const auto outcome = settle(client.auth().signUp(name + QStringLiteral("@example.org"),
                                                     QStringLiteral("correct-horse-7"),
                                                     {{"username", name.toStdString()}}));
    if (!outcome.value || !outcome.value->session) {
        qWarning("sign-up of %s %s", qPrintable(name), qPrintable(outcome.describe()));
        return std::nullopt;
    }
    return TestAccount{outcome.value->session->user.id, name};
}
