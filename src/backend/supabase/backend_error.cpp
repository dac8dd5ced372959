/*
 * Constructors of the client's exception types, which pass code and HTTP status to the shared
 * base.
 */
#include "backend_error.h"

#include <utility>

namespace kestrin::supabase {

// Read from the member, since the parameter is already moved from; _message is declared before
// _utf8.
BackendError::BackendError(QString message, int httpStatus, QString code)
    : _message(std::move(message)),
      _httpStatus(httpStatus),
      _code(std::move(code)),
      _utf8(_message.toStdString()) {}

DatabaseError::DatabaseError(QString message, int httpStatus, QString code, QString details,
                             QString hint)
    : BackendError(std::move(message), httpStatus, std::move(code)),
      _details(std::move(details)),
      _hint(std::move(hint)) {}

}  // namespace kestrin::supabase
