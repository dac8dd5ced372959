#include "sgf_game_loader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "sgf_parser.h"
#include "sgf_text.h"

namespace kestrin {
namespace {

constexpr int kDefaultBoardSize = 19;
constexpr double kDefaultKomi = 6.5;

std::string_view trimAscii(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A whole number: optional sign and decimal digits, surrounding blanks allowed.
bool isWholeNumber(std::string_view text) {
    text = trimAscii(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
}

// A finite real number in plain or exponent notation, surrounding blanks allowed.
std::optional<double> parseReal(std::string_view text) {
    text = trimAscii(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

int boardSizeOf(const SgfNode& root) {
    const std::optional<std::string> value = root.single("SZ");
    if (!value || !isWholeNumber(*value)) return kDefaultBoardSize;
    const std::string_view digits = trimAscii(*value);
    int size = 0;
    const auto [end, error] = std::from_chars(digits.data() + (digits.front() == '+'),
                                              digits.data() + digits.size(), size);
    if (error == std::errc() && size >= 1 && size <= kMaxBoardSize) return size;
    constexpr size_t kShownDigits = 12;
    const std::string shown = digits.size() <= kShownDigits
                                  ? std::string(digits)
                                  : std::string(digits.substr(0, kShownDigits)) + "…";
    throw SgfParseException("desteklenmeyen tahta boyutu " + shown + " (1 ile " +
                            std::to_string(kMaxBoardSize) + " arası olmalı)");
}

// The point of an SGF value: its first two characters, each counted from "a". None when
// the value is shorter or either character lies below "a".
std::optional<Point> decodePoint(std::string_view value) {
    if (value.empty()) return std::nullopt;
    const sgf_text::DecodedCharacter first = sgf_text::decodeAt(value, 0);
    if (first.length >= value.size()) return std::nullopt;
    const sgf_text::DecodedCharacter second = sgf_text::decodeAt(value, first.length);
    if (first.codePoint < U'a' || second.codePoint < U'a') return std::nullopt;
    return Point{static_cast<int>(first.codePoint - U'a'), static_cast<int>(second.codePoint - U'a')};
}

// Appends the on-board points of one "AB" value: a single point, or a rectangle "aa:cc"
// (either corner first) in row-major order.
void appendSetupPoints(std::string_view value, int boardSize, std::vector<Point>& points) {
    const auto onBoard = [boardSize](Point p) {
        return p.x >= 0 && p.y >= 0 && p.x < boardSize && p.y < boardSize;
    };
    const size_t colon = value.find(':');
    const std::optional<Point> from = decodePoint(value.substr(0, colon));
    if (!from) return;
    const std::optional<Point> to =
        colon == std::string_view::npos ? std::nullopt : decodePoint(value.substr(colon + 1));
    if (!to) {
        if (onBoard(*from)) points.push_back(*from);
        return;
    }
    // Clipping the rectangle to the board leaves exactly its on-board points.
    const int top = std::min(from->y, to->y);
    const int bottom = std::min(std::max(from->y, to->y), boardSize - 1);
    const int left = std::min(from->x, to->x);
    const int right = std::min(std::max(from->x, to->x), boardSize - 1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) points.push_back({x, y});
    }
}

// The move of a node: the first value of a non-empty "B", else of a non-empty "W".
std::optional<std::string> moveValueOf(const SgfNode& node) {
    if (auto black = node.single("B")) return black;
    return node.single("W");
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

GoGame SgfGameLoader::loadMainLine(const SgfNode& root) {
    const int size = boardSizeOf(root);
    const double komi = parseReal(root.single("KM").value_or("")).value_or(kDefaultKomi);
    std::vector<Point> handicap;
    if (const auto setup = root.list("AB")) {
        for (const std::string& value : *setup) appendSetupPoints(value, size, handicap);
    }
    GoGame game(size, komi, std::move(handicap));

    for (const SgfNode* node = &root; node != nullptr;
         node = node->children.empty() ? nullptr : &node->children.front()) {
        if (game.isOver()) break;  // every later move would be dropped
        const std::optional<std::string> value = moveValueOf(*node);
        if (!value) continue;
        if (const std::optional<Point> point = decodePoint(*value)) {
            if (game.canPlay(point->x, point->y)) game.playMove(point->x, point->y);
        } else {
            game.pass();
        }
    }

    if (const auto result = root.single("RE"); result && !game.isOver()) {
        _applyResult(game, *result);
    }
    return game;
}

void SgfGameLoader::_applyResult(GoGame& game, std::string_view text) {
    const std::string result = upperAscii(sgf_text::trimmed(text));
    if (result.empty()) return;
    if (result == "0" || result == "DRAW") {
        game.endWithResult(GameEndReason::twoPasses, std::nullopt);
        return;
    }
    const size_t plus = result.find('+');
    if (plus == std::string::npos || result.find('+', plus + 1) != std::string::npos) return;
    const std::string_view winnerPart = std::string_view(result).substr(0, plus);
    std::string marginPart = result.substr(plus + 1);
    std::optional<StoneColor> winner;
    if (winnerPart == "B") winner = StoneColor::black;
    if (winnerPart == "W") winner = StoneColor::white;
    if (!winner) return;
    if (marginPart == "R") {
        game.endWithResult(GameEndReason::resignation, winner);
    } else if (marginPart == "T") {
        game.endWithResult(GameEndReason::timeout, winner);
    } else {
        std::replace(marginPart.begin(), marginPart.end(), ',', '.');
        game.endWithResult(GameEndReason::twoPasses, winner, parseReal(marginPart));
    }
}

}  // namespace kestrin
