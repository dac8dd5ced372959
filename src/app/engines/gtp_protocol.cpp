/*
 * Converts between GTP text and Go values without holding any state. Incoming bytes pass through
 * takeReply, which cuts one finished reply off the caller's buffer; the text of a genmove reply
 * then goes to parseGeneratedMove, which tries the two words before falling back on parseVertex.
 * Vertices count rows from the bottom, while points count y from the top, so both directions
 * subtract from the board size.
 */
#include "engines/gtp_protocol.h"

#include <algorithm>
#include <cctype>

namespace kestrin::gtp {
namespace {

constexpr std::string_view kColumns = "ABCDEFGHJKLMNOPQRSTUVWXYZ";

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// The point must lie on the board, at most 25 wide; x = 3, y = 3 on 19 gives "D16".
std::string vertexText(Point point, int boardSize) {
    return std::string(1, kColumns[point.x]) + std::to_string(boardSize - point.y);
}

std::optional<Point> parseVertex(std::string_view text, int boardSize) {
    text = trimmed(text);
    // One letter and one or two digits, so the row cannot exceed 99 and cannot overflow.
    if (text.size() < 2 || text.size() > 3) return std::nullopt;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const auto column = kColumns.find(letter);
    if (column == std::string_view::npos) return std::nullopt;
    int row = 0;
    for (char c : text.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        row = row * 10 + (c - '0');
    }
    const int x = static_cast<int>(column);
    if (x >= boardSize || row < 1 || row > boardSize) return std::nullopt;
    return Point{x, boardSize - row};
}

std::optional<Reply> takeReply(std::string& buffer) {
    std::size_t start = 0;
    while (start < buffer.size() && buffer[start] != '=' && buffer[start] != '?') {
        const auto lineEnd = buffer.find('\n', start);
        if (lineEnd == std::string::npos) return std::nullopt;
        start = lineEnd + 1;
    }
    // Nothing is erased until the end is found, so a partial reply is scanned again when more
    // bytes come.
    const auto end = buffer.find("\n\n", start);
    if (end == std::string::npos) return std::nullopt;
    Reply reply;
    reply.success = buffer[start] == '=';
    std::string_view body(buffer.data() + start + 1, end - start - 1);
    // An optional command id follows the sign directly.
    while (!body.empty() && std::isdigit(static_cast<unsigned char>(body.front()))) body.remove_prefix(1);
    reply.text = std::string(trimmed(body));
    buffer.erase(0, end + 2);
    return reply;
}

std::optional<ComputerMove> parseGeneratedMove(std::string_view text, int boardSize) {
    text = trimmed(text);
    if (equalsIgnoringCase(text, "pass")) return ComputerMove{ComputerMove::Kind::pass, {}};
    if (equalsIgnoringCase(text, "resign")) return ComputerMove{ComputerMove::Kind::resign, {}};
    const auto point = parseVertex(text, boardSize);
    if (!point) return std::nullopt;
    return ComputerMove{ComputerMove::Kind::play, *point};
}

}  // namespace kestrin::gtp
