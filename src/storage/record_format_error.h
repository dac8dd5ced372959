#pragma once

#include <string>

#include "core/errors.h"

namespace kestrin {

// A stored JSON document (game record, profile) that cannot be read back.
class RecordFormatException : public KestrinException {
public:
    explicit RecordFormatException(std::string message)
        : KestrinException("Kayıt okunamadı: ", std::move(message)) {}
};

}  // namespace kestrin
