#pragma once

#include <stdexcept>
#include <string>

namespace kestrin {

// Base of the engine's refusals. `message()` is the bare Turkish message; `what()` is the
// text form shown to people, the message behind a fixed prefix of each kind.
class KestrinException : public std::runtime_error {
public:
    KestrinException(const std::string& prefix, std::string message)
        : std::runtime_error(prefix + message), _message(std::move(message)) {}
    const std::string& message() const noexcept { return _message; }

private:
    std::string _message;
};

// A move refused by the rules.
class IllegalMoveException : public KestrinException {
public:
    explicit IllegalMoveException(std::string message)
        : KestrinException("Geçersiz hamle: ", std::move(message)) {}
};

// An operation that the object's state does not allow, such as a move in an ended game.
// what() is the Turkish sentence itself.
class StateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace kestrin
