/*
 * Decodes UTF-8 one character at a time and builds on that to measure and trim text. The decoder
 * reports a malformed byte as a one-byte character instead of failing, so a walk over the text
 * always moves forward. Trimming also steps backwards, by picking a likely start and decoding
 * forward from it to confirm the choice.
 */
#include "sgf_text.h"

namespace kestrin::sgf_text {
namespace {

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Start offset of the character that ends just before `end`.
size_t previousCharacterStart(std::string_view text, size_t end) {
    // A well-formed sequence is at most 4 bytes; look for its lead byte and check that it
    // really spans up to `end`, else the last byte stands alone.
    for (size_t back = 1; back <= 4 && back <= end; ++back) {
        const size_t start = end - back;
        if (!isContinuation(static_cast<unsigned char>(text[start]))) {
            // For "A" followed by a stray 0x80, the search stops at "A", whose length 1 is not the
            // 2 bytes needed, so only the stray byte is taken.
            return decodeAt(text, start).length == back ? start : end - 1;
        }
    }
    return end - 1;
}

}  // namespace

// The offset must be below the text size, because the lead byte is read unchecked.
DecodedCharacter decodeAt(std::string_view text, size_t offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80) return {lead, 1};
    size_t length;
    char32_t codePoint;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return {lead, 1};
    }
    if (offset + length > text.size()) return {lead, 1};
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[offset + i]);
        if (!isContinuation(byte)) return {lead, 1};
        // Each continuation byte adds six bits: E3 80 80 goes 0x3, 0xC0, 0x3000.
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) return {lead, 1};
    return {codePoint, length};
}

std::string_view trimmed(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        const DecodedCharacter c = decodeAt(text, begin);
        // A lone byte 0x85 or 0xA0 has the value of a white space character but is malformed; the
        // real ones take two bytes, so length 1 tells them apart and the byte is kept.
        if (!isWhiteSpace(c.codePoint) || (c.length == 1 && c.codePoint >= 0x80)) break;
        begin += c.length;
    }
    size_t end = text.size();
    while (end > begin) {
        const size_t start = previousCharacterStart(text, end);
        const DecodedCharacter c = decodeAt(text, start);
        if (!isWhiteSpace(c.codePoint) || (c.length == 1 && c.codePoint >= 0x80)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

size_t characterCount(std::string_view text) {
    size_t count = 0;
    for (size_t offset = 0; offset < text.size(); ++count) {
        offset += decodeAt(text, offset).length;
    }
    return count;
}

}  // namespace kestrin::sgf_text
