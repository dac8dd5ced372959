#pragma once

#include <string>

#include "core/errors.h"

namespace kestrin {

// A card action or a state document that the variant refuses. what() is the Turkish
// message itself, which the screens show as it is.
class VarkandeIllegalActionException : public KestrinException {
public:
    explicit VarkandeIllegalActionException(std::string message)
        : KestrinException("", std::move(message)) {}
};

}  // namespace kestrin
