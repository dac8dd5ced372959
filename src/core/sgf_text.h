#pragma once

#include <cstddef>
#include <string_view>

// UTF-8 text handling shared by the SGF reader and loader. Characters are Unicode code
// points; a byte that does not belong to a well-formed UTF-8 sequence counts as one
// character of its own, so any byte string has a definite length.
namespace kestrin::sgf_text {

// `text` without leading and trailing white space: the Unicode White_Space characters and
// the byte order mark U+FEFF (which editors put at the start of UTF-8 files).
std::string_view trimmed(std::string_view text);

// The number of characters in `text`.
size_t characterCount(std::string_view text);

// Decodes the character starting at `text[offset]`: its code point and its length in bytes.
struct DecodedCharacter {
    char32_t codePoint;
    size_t length;
};
DecodedCharacter decodeAt(std::string_view text, size_t offset);

}  // namespace kestrin::sgf_text
