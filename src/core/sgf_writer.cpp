#include "sgf_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kestrin {
namespace {

// The shortest plain decimal that reads back as the same number, always with a fraction
// (7 → "7.0"). Plain notation because SGF readers expect no exponent.
std::string komiText(double komi) {
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, komi,
                                            std::chars_format::fixed);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == ']') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::optional<std::string> resultValue(const GoGame& game) {
    const std::optional<StoneColor> winner = game.winner();
    const std::string letter = winner == StoneColor::black ? "B" : "W";
    switch (game.endReason()) {
    case GameEndReason::none: return std::nullopt;
    case GameEndReason::timeout:
        if (!winner) return std::nullopt;
        return letter + "+T";
    case GameEndReason::resignation:
        if (!winner) return std::nullopt;
        return letter + "+R";
    case GameEndReason::twoPasses: {
        if (!winner) return "0";
        if (!game.margin()) return letter + "+0";
        const double margin = std::fabs(*game.margin());
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, margin == std::floor(margin) ? "%.0f" : "%.1f",
                      margin);
        return letter + "+" + buffer;
    }
    }
    return std::nullopt;
}

void appendPoint(std::string& out, int x, int y) {
    out.push_back(static_cast<char>('a' + x));
    out.push_back(static_cast<char>('a' + y));
}

}  // namespace

std::string SgfWriter::write(const GoGame& game, const std::optional<std::string>& event) {
    std::string out = "(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]";
    out.reserve(64 + 6 * game.moves().size() + 4 * game.handicap().size());
    out += "SZ[" + std::to_string(game.boardSize()) + "]KM[" + komiText(game.komi()) + "]";
    if (event) out += "EV[" + escaped(*event) + "]";
    if (const auto result = resultValue(game)) out += "RE[" + escaped(*result) + "]";
    if (!game.handicap().empty()) {
        out += "HA[" + std::to_string(game.handicap().size()) + "]AB";
        for (const Point& p : game.handicap()) {
            out.push_back('[');
            appendPoint(out, p.x, p.y);
            out.push_back(']');
        }
    }
    for (const MoveRecord& move : game.moves()) {
        out += move.color == StoneColor::black ? ";B[" : ";W[";
        if (!move.isPass()) appendPoint(out, *move.x, *move.y);
        out.push_back(']');
    }
    out.push_back(')');
    return out;
}

}  // namespace kestrin
