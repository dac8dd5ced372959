#pragma once

#include "backend/supabase/backend_error.h"
#include "backend/future_results.h"
#include "backend/supabase/supabase_client.h"

#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>

// Small pieces shared by the online services.
namespace kestrin::service_support {

// The signed-in account as the services name it.
struct SignedInUser {
    QString id;
    // As AuthService::currentUsername names it.
    std::optional<QString> username;
};

std::optional<SignedInUser> signedInUser(supabase::SupabaseClient& client);

// The process-wide client (BackendClient); throws StateError when none was created.
supabase::SupabaseClient& processClient();

// The user's name for a row, "Oyuncu" when none is known.
QString nameOrPlayer(const std::optional<SignedInUser>& user);

// The writer's local time as the rows take it: ISO-8601 without a zone designator.
std::string localNowText();

// One update of the row of `table` with that id; the answer is the changed row's `columns`.
// Fails when no row changed: row rules hide rows that are not the user's to change, and
// PostgREST then answers with an empty list rather than an error.
QFuture<nlohmann::json> updateOne(supabase::SupabaseClient& client, const QString& table, const QString& id,
                                  nlohmann::json changes, const QString& columns = QStringLiteral("id"));

inline QFuture<void> readyFuture() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// The rows of a read that fromRow accepts, in order; the others are left out.
template <typename Row>
QList<Row> readableRows(const nlohmann::json& rows) {
    QList<Row> result;
    if (!rows.is_array()) {
        throw supabase::ResponseFormatError(QStringLiteral("Sunucunun yanıtı bir satır listesi değil."));
    }
    for (const auto& row : rows) {
        try {
            result.append(Row::fromRow(row));
        } catch (const supabase::ResponseFormatError&) {
        }
    }
    return result;
}

}  // namespace kestrin::service_support
