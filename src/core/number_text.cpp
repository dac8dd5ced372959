#include "number_text.h"

#include <charconv>
#include <system_error>

namespace kestrin {
namespace {

// Room for the longest fixed form of a double: 309 integer digits, a sign, a point and the
// fraction digits that callers ask for.
constexpr size_t kBufferSize = 400;

}  // namespace

std::string fixedDecimalText(double value, int decimals) {
    char buffer[kBufferSize];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string shortestDecimalText(double value) {
    char buffer[kBufferSize];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace kestrin
