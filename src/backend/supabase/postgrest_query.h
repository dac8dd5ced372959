#pragma once

#include "backend_error.h"
#include "http_message.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace kestrin::supabase {

// A value compared in a filter. PostgREST receives it as text and the database casts it to
// the column's type.
class FilterValue {
public:
    FilterValue(const QString& text) : _text(text) {}
    FilterValue(const char* text) : _text(QString::fromUtf8(text)) {}
    FilterValue(int number) : _text(QString::number(number)) {}
    FilterValue(qint64 number) : _text(QString::number(number)) {}
    FilterValue(bool flag) : _text(flag ? QStringLiteral("true") : QStringLiteral("false")) {}

    const QString& text() const { return _text; }

private:
    QString _text;
};

enum class FilterOperator { Equal, NotEqual, In };

// One condition of an "any of" group (PostgREST's or=(...)).
struct FilterCondition {
    QString column;
    FilterOperator op = FilterOperator::Equal;
    QList<QString> values;  // one value, or the list of an In condition

    static FilterCondition eq(const QString& column, const FilterValue& value);
    static FilterCondition neq(const QString& column, const FilterValue& value);
    static FilterCondition in(const QString& column, const QList<FilterValue>& values);
};

enum class SortOrder { Ascending, Descending };

// A PostgREST request as a value: a table read or write, or a remote procedure call, with its
// filters, ordering, limit and the shape of the expected result. Built fluently, e.g.
//   PostgrestQuery::table("online_games").select()
//       .anyOf({FilterCondition::eq("black_id", uid), FilterCondition::eq("white_id", uid)})
//       .in("status", {"invited", "active"}).order("updated_at", SortOrder::Descending).limit(50)
// and run with SupabaseClient::execute. Encoding and decoding are pure functions of the value.
class PostgrestQuery {
public:
    // A read of all columns of `table`; insert/update/remove turn it into a write.
    static PostgrestQuery table(const QString& table);
    // A call of a remote procedure with named arguments (an object; keys = parameter names).
    static PostgrestQuery rpc(const QString& function,
                              nlohmann::json namedArguments = nlohmann::json::object());

    // On a read: the columns to return ("*" or "a,b,c"). On a write: return the written rows
    // (Prefer: return=representation) with those columns; without it a write returns null.
    PostgrestQuery& select(const QString& columns = QStringLiteral("*"));
    // One row (an object) or several (an array of objects).
    PostgrestQuery& insert(nlohmann::json rowOrRows);
    PostgrestQuery& update(nlohmann::json changes);
    PostgrestQuery& remove();

    PostgrestQuery& eq(const QString& column, const FilterValue& value);
    PostgrestQuery& neq(const QString& column, const FilterValue& value);
    PostgrestQuery& in(const QString& column, const QList<FilterValue>& values);
    // Rows matching at least one of the conditions; ANDed with the other filters.
    PostgrestQuery& anyOf(const QList<FilterCondition>& conditions);
    // Several calls sort by several columns, the first call first.
    PostgrestQuery& order(const QString& column, SortOrder direction = SortOrder::Ascending);
    PostgrestQuery& limit(int count);
    // Exactly one row expected: the result is that row; none or several fail with PGRST116.
    PostgrestQuery& single();
    // At most one row expected: the result is that row or null; several fail with PGRST116.
    PostgrestQuery& maybeSingle();

    // The HTTP request, without the apikey and Authorization headers that the client adds.
    HttpRequest toHttpRequest() const;

    // The caller's result for a server answer: an array of rows, one row object, null, or an
    // RPC's JSON value. Throws DatabaseError for an error answer (and for a row count that does
    // not fit single/maybeSingle), ResponseFormatError for a body that breaks the protocol.
    nlohmann::json decodeResponse(const HttpResponse& response) const;

private:
    enum class Kind { Select, Insert, Update, Delete, Rpc };
    enum class Shape { Rows, Single, MaybeSingle };

    PostgrestQuery(Kind kind, QString target);
    PostgrestQuery& addFilter(const FilterCondition& condition);
    bool returnsRows() const;

    Kind _kind;
    QString _target;
    std::optional<QString> _columns;
    nlohmann::json _body;
    QList<QPair<QString, QString>> _filters;  // column (or "or") and operator expression
    QList<QString> _orderTerms;
    std::optional<int> _limit;
    Shape _shape = Shape::Rows;
};

// The error an answer with a non-success status stands for: the server's code, message,
// details and hint, or the body text when it is not PostgREST's JSON.
DatabaseError decodeDatabaseError(const HttpResponse& response);

// Quotes a value for an `in` list or an `or` group when PostgREST would otherwise split or
// misread it (it contains , ( ) " \ or starts or ends with white space).
QString quoteListElement(const QString& value);

}  // namespace kestrin::supabase
