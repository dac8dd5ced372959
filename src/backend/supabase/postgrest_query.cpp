/*
 * Turns a fluently built query into one HTTP request and turns the server's answer back into JSON.
 * The builder methods only record state: kind, target, columns, body, filters, order terms, limit
 * and result shape. toHttpRequest reads that state to write the URL, method, headers and body, and
 * decodeResponse reads the same kind, columns and shape to know what the answer must look like, so
 * an answer has to be decoded by the query that produced its request. Failures leave as
 * exceptions: DatabaseError for refusals and wrong row counts, ResponseFormatError for unusable
 * success bodies.
 */
#include "postgrest_query.h"

#include <QSet>

#include <algorithm>

#include <utility>

namespace kestrin::supabase {

namespace {

// Asks the server for a bare row object in place of an array of rows.
const QByteArray objectMediaType = "application/vnd.pgrst.object+json";

QString operatorName(FilterOperator op) {
    switch (op) {
    case FilterOperator::Equal:
        return QStringLiteral("eq");
    case FilterOperator::NotEqual:
        return QStringLiteral("neq");
    case FilterOperator::In:
        return QStringLiteral("in");
    }
    return {};
}

// Each element is quoted on its own before joining, so a comma inside a value does not split it: a
// and b,c give (a,"b,c"). An empty list gives ().
QString listExpression(const QList<QString>& values) {
    QStringList quoted;
    quoted.reserve(values.size());
    for (const auto& value : values) {
        quoted << quoteListElement(value);
    }
    return u'(' + quoted.join(u',') + u')';
}

// "<op>.<value>" for a top-level filter: a plain value is taken literally to the end.
QString topLevelExpression(const FilterCondition& condition) {
    const QString op = operatorName(condition.op);
    if (condition.op == FilterOperator::In) {
        return op + u'.' + listExpression(condition.values);
    }
    // value(0) yields an empty text when the condition holds no value, where at(0) would assert.
    // No quoting here: quotes would become part of the compared value.
    return op + u'.' + condition.values.value(0);
}

// "<column>.<op>.<value>" inside a logic tree, where a value ends at ',' or ')' unless quoted.
QString groupedExpression(const FilterCondition& condition) {
    const QString op = operatorName(condition.op);
    if (condition.op == FilterOperator::In) {
        return condition.column + u'.' + op + u'.' + listExpression(condition.values);
    }
    return condition.column + u'.' + op + u'.' + quoteListElement(condition.values.value(0));
}

// postgrest-js drops white space outside double quotes from column lists.
QString compactColumns(const QString& columns) {
    // Each double quote flips the state, so "my col", b becomes "my col",b with the space in the
    // name kept. A doubled quote inside a name flips it twice and changes nothing.
    QString compact;
    bool quoted = false;
    for (const QChar c : columns) {
        if (c == u'"') {
            quoted = !quoted;
        }
        if (!quoted && c.isSpace()) {
            continue;
        }
        compact += c;
    }
    return compact;
}

// Null and missing members read as empty, and a member that is not a string is kept as its JSON
// text, so a numeric code 42 becomes "42" and structured details are not lost.
QString optionalText(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return {};
    }
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    return found->is_string() ? toQString(found->get_ref<const std::string&>())
                              : toQString(found->dump());
}

// Built on the client when it counts the rows itself, with the status and code callers check for,
// so they need one handler whether the server or decodeResponse noticed the mismatch.
DatabaseError rowCountError(std::size_t rows) {
    return DatabaseError(
        QStringLiteral("JSON object requested, multiple (or no) rows returned"), 406,
        QStringLiteral("PGRST116"),
        QStringLiteral("Results contain %1 rows, application/vnd.pgrst.object+json requires 1 row")
            .arg(rows));
}

nlohmann::json parseBody(const HttpResponse& response) {
    auto parsed = parseJson(response.body);
    if (!parsed) {
        throw ResponseFormatError(QStringLiteral("The database answered with a body that is not JSON"),
                                  response.status);
    }
    return std::move(*parsed);
}

}  // namespace

FilterCondition FilterCondition::eq(const QString& column, const FilterValue& value) {
    return {column, FilterOperator::Equal, {value.text()}};
}

FilterCondition FilterCondition::neq(const QString& column, const FilterValue& value) {
    return {column, FilterOperator::NotEqual, {value.text()}};
}

FilterCondition FilterCondition::in(const QString& column, const QList<FilterValue>& values) {
    FilterCondition condition{column, FilterOperator::In, {}};
    for (const auto& value : values) {
        condition.values << value.text();
    }
    return condition;
}

// Commas and parentheses only need the surrounding quotes; backslashes and double quotes also need
// escaping inside them. So a"b becomes "a\"b", while a plain word passes unchanged.
QString quoteListElement(const QString& value) {
    static const QString special = QStringLiteral(",()\"\\");
    const bool needsQuotes =
        std::any_of(value.cbegin(), value.cend(), [](QChar c) { return special.contains(c); }) ||
        (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsQuotes) {
        return value;
    }
    QString escaped = value;
    // Backslashes go first; in the other order the ones added before quotes would be doubled too.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

PostgrestQuery::PostgrestQuery(Kind kind, QString target) : _kind(kind), _target(std::move(target)) {}

PostgrestQuery PostgrestQuery::table(const QString& table) {
    return PostgrestQuery(Kind::Select, table);
}

PostgrestQuery PostgrestQuery::rpc(const QString& function, nlohmann::json namedArguments) {
    PostgrestQuery query(Kind::Rpc, function);
    query._body = std::move(namedArguments);
    return query;
}

PostgrestQuery& PostgrestQuery::select(const QString& columns) {
    _columns = compactColumns(columns);
    return *this;
}

PostgrestQuery& PostgrestQuery::insert(nlohmann::json rowOrRows) {
    // Only kind and body change, so columns, filters and shape set earlier on the query stay in
    // force.
    _kind = Kind::Insert;
    _body = std::move(rowOrRows);
    return *this;
}

PostgrestQuery& PostgrestQuery::update(nlohmann::json changes) {
    _kind = Kind::Update;
    _body = std::move(changes);
    return *this;
}

PostgrestQuery& PostgrestQuery::remove() {
    _kind = Kind::Delete;
    _body = nullptr;
    return *this;
}

PostgrestQuery& PostgrestQuery::addFilter(const FilterCondition& condition) {
    // Appended to a list, not keyed by column, so two conditions on one column are both sent and
    // both must hold.
    _filters.append({condition.column, topLevelExpression(condition)});
    return *this;
}

PostgrestQuery& PostgrestQuery::eq(const QString& column, const FilterValue& value) {
    return addFilter(FilterCondition::eq(column, value));
}

PostgrestQuery& PostgrestQuery::neq(const QString& column, const FilterValue& value) {
    return addFilter(FilterCondition::neq(column, value));
}

PostgrestQuery& PostgrestQuery::in(const QString& column, const QList<FilterValue>& values) {
    return addFilter(FilterCondition::in(column, values));
}

PostgrestQuery& PostgrestQuery::anyOf(const QList<FilterCondition>& conditions) {
    QStringList parts;
    for (const auto& condition : conditions) {
        parts << groupedExpression(condition);
    }
    // Stored like a filter on a column named "or", which toHttpRequest writes as
    // or=(a.eq.1,b.eq.2) before percent-encoding.
    _filters.append({QStringLiteral("or"), u'(' + parts.join(u',') + u')'});
    return *this;
}

PostgrestQuery& PostgrestQuery::order(const QString& column, SortOrder direction) {
    _orderTerms << column + (direction == SortOrder::Ascending ? QStringLiteral(".asc")
                                                               : QStringLiteral(".desc"));
    return *this;
}

PostgrestQuery& PostgrestQuery::limit(int count) {
    _limit = count;
    return *this;
}

PostgrestQuery& PostgrestQuery::single() {
    // Shares one field with maybeSingle, so the last of the two calls wins.
    _shape = Shape::Single;
    return *this;
}

PostgrestQuery& PostgrestQuery::maybeSingle() {
    _shape = Shape::MaybeSingle;
    return *this;
}

// A write returns rows only once select() has set _columns. Request and decoder both ask here, so
// what is requested and what is expected cannot drift apart.
bool PostgrestQuery::returnsRows() const {
    return _kind == Kind::Select || _kind == Kind::Rpc || _columns.has_value();
}

HttpRequest PostgrestQuery::toHttpRequest() const {
    QList<QPair<QByteArray, QByteArray>> parameters;
    const bool write = _kind == Kind::Insert || _kind == Kind::Update || _kind == Kind::Delete;
    if (_kind == Kind::Select) {
        // A read without select() still names its columns, with "*" as the default.
        parameters.append({"select", percentEncode(_columns.value_or(QStringLiteral("*")))});
    } else if (write && _columns) {
        parameters.append({"select", percentEncode(*_columns)});
    }
    // Rows [{"a":1},{"a":2,"b":3}] give "a","b" with each name once. Elements that are not objects
    // add no names but stay in the body. A single row object needs no list, as its own keys say it
    // all.
    if (_kind == Kind::Insert && _body.is_array()) {
        // The union of the rows' keys, so rows with differing keys insert into one statement.
        QStringList columns;
        QSet<QString> seen;
        for (const auto& row : _body) {
            if (!row.is_object()) {
                continue;
            }
            for (const auto& [key, value] : row.items()) {
                const QString name = toQString(key);
                if (!seen.contains(name)) {
                    seen.insert(name);
                    columns << u'"' + name + u'"';
                }
            }
        }
        parameters.append({"columns", percentEncode(columns.join(u','))});
    }
    for (const auto& [column, expression] : _filters) {
        // Encoded separately from the separators added below, so a value such as a&b travels as
        // a%26b and cannot start another parameter.
        parameters.append({percentEncode(column), percentEncode(expression)});
    }
    if (!_orderTerms.isEmpty()) {
        parameters.append({"order", percentEncode(_orderTerms.join(u','))});
    }
    if (_limit) {
        parameters.append({"limit", QByteArray::number(*_limit)});
    }

    HttpRequest request;
    request.pathAndQuery = "/rest/v1/";
    if (_kind == Kind::Rpc) {
        request.pathAndQuery += "rpc/";
    }
    request.pathAndQuery += percentEncode(_target);
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        request.pathAndQuery += (i == 0 ? '?' : '&') + parameters[i].first + '=' + parameters[i].second;
    }

    switch (_kind) {
    case Kind::Select:
        request.method = "GET";
        break;
    case Kind::Insert:
    case Kind::Rpc:
        request.method = "POST";
        break;
    case Kind::Update:
        request.method = "PATCH";
        break;
    case Kind::Delete:
        request.method = "DELETE";
        break;
    }
    if (_kind != Kind::Select) {
        request.headers.append(Header("Content-Type", "application/json"));
    }
    if (_kind == Kind::Insert || _kind == Kind::Update || _kind == Kind::Rpc) {
        request.body = serializeJson(_body);
    }
    if (write) {
        request.headers.append(Header("Prefer", _columns ? "return=representation" : "return=minimal"));
    }
    // maybeSingle reads the plain array so that duplicates are noticed instead of hidden.
    if (_shape == Shape::Single && returnsRows()) {
        request.headers.append(Header("Accept", objectMediaType));
    }
    return request;
}

// A JSON object with a "message" is taken as the database API's own error. Other bodies, such as a
// plain text page, become the message themselves, with an empty code; an empty body falls back to
// the status number.
DatabaseError decodeDatabaseError(const HttpResponse& response) {
    const auto parsed = parseJson(response.body);
    if (parsed && parsed->is_object() && parsed->contains("message")) {
        return DatabaseError(optionalText(*parsed, "message"), response.status,
                             optionalText(*parsed, "code"), optionalText(*parsed, "details"),
                             optionalText(*parsed, "hint"));
    }
    QString text = QString::fromUtf8(response.body).trimmed();
    if (text.isEmpty()) {
        text = QStringLiteral("The database answered with HTTP status %1").arg(response.status);
    }
    return DatabaseError(text, response.status, {});
}

nlohmann::json PostgrestQuery::decodeResponse(const HttpResponse& response) const {
    // Checked before the kind of query, so a refused write throws even when it expects no rows
    // back.
    if (response.status < 200 || response.status > 299) {
        throw decodeDatabaseError(response);
    }
    if (!returnsRows()) {
        return nullptr;
    }
    if (_kind == Kind::Rpc) {
        // An empty body is a valid procedure result and reads as null; anything else must be JSON.
        // It returns ahead of the row checks because a procedure may answer with a scalar.
        return response.body.trimmed().isEmpty() ? nlohmann::json(nullptr) : parseBody(response);
    }
    nlohmann::json body = parseBody(response);
    // The server followed the Accept header and has already enforced the count. If an array comes
    // instead, it is counted below.
    if (_shape == Shape::Single && body.is_object()) {
        return body;
    }
    if (!body.is_array()) {
        throw ResponseFormatError(QStringLiteral("The database answered without the expected rows"),
                                  response.status);
    }
    switch (_shape) {
    case Shape::Rows:
        return body;
    case Shape::Single:
        if (body.size() == 1) {
            return body.front();
        }
        throw rowCountError(body.size());
    case Shape::MaybeSingle:
        if (body.empty()) {
            return nullptr;
        }
        if (body.size() == 1) {
            return body.front();
        }
        // Two or more rows are an error here, not a reason to pick the first; the size goes into
        // the error's details.
        throw rowCountError(body.size());
    }
    return body;
}

}  // namespace kestrin::supabase
