/*
 * Builds the whole SGF text by appending to one string. Size, komi, event, result and setup all go
 * into the root node, so they must be written before the first move, whose semicolon opens a new
 * node. The helpers either append directly or return text for the writer to wrap in brackets.
 */
#include "sgf_writer.h"

#include <cmath>

#include "number_text.h"

namespace kestrin {
namespace {

// A closing bracket would end the value early and a backslash would swallow the next character, so
// both get a backslash: a]b becomes a\]b.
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
    // This is "W" without a winner too, so the branches below test the winner before using the
    // letter.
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
        // The letter already names the winner, so the sign is dropped. Whole margins ask for no
        // decimals, others for one, as in 7 and 6.5.
        return letter + "+" + fixedDecimalText(margin, margin == std::floor(margin) ? 0 : 1);
    }
    }
    return std::nullopt;
}

// Coordinates count from 0 at the top left, so (3, 15) becomes "dp".
void appendPoint(std::string& out, int x, int y) {
    out.push_back(static_cast<char>('a' + x));
    out.push_back(static_cast<char>('a' + y));
}

void appendPointList(std::string& out, const char* key, const std::vector<Point>& points) {
    // A key with no value after it would not be valid SGF.
    if (points.empty()) return;
    out += key;
    for (const Point& p : points) {
        out.push_back('[');
        appendPoint(out, p.x, p.y);
        out.push_back(']');
    }
}

// A handicap is written as HA and AB, as every reader expects it. Any other setup is a
// position: AB and AW without HA (readers would take HA for a handicap game and its
// scoring), and PL, since its first player cannot be guessed from the stones.
void appendSetup(std::string& out, const GoGame& game) {
    if (game.hasPlainHandicapSetup()) {
        if (game.handicap().empty()) return;
        out += "HA[" + std::to_string(game.handicap().size()) + "]";
        appendPointList(out, "AB", game.handicap());
        return;
    }
    appendPointList(out, "AB", game.handicap());
    appendPointList(out, "AW", game.whiteSetup());
    out += game.firstPlayer() == StoneColor::black ? "PL[B]" : "PL[W]";
}

}  // namespace

std::string SgfWriter::write(const GoGame& game, const std::optional<std::string>& event) {
    std::string out = "(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]";
    // A move such as ";B[dp]" takes 6 bytes and a setup stone such as "[dp]" takes 4.
    out.reserve(64 + 6 * game.moves().size() + 4 * (game.handicap().size() + game.whiteSetup().size()));
    out += "SZ[" + std::to_string(game.boardSize()) + "]KM[" + shortestDecimalText(game.komi()) + "]";
    if (event) out += "EV[" + escaped(*event) + "]";
    if (const auto result = resultValue(game)) out += "RE[" + escaped(*result) + "]";
    appendSetup(out, game);
    for (const MoveRecord& move : game.moves()) {
        out += move.color == StoneColor::black ? ";B[" : ";W[";
        // A pass has no coordinates to read and is written with an empty value, as in ";B[]".
        if (!move.isPass()) appendPoint(out, *move.x, *move.y);
        out.push_back(']');
    }
    out.push_back(')');
    return out;
}

}  // namespace kestrin
