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

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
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

std::string sgfPointText(Point p) {
    return {static_cast<char>('a' + p.x), static_cast<char>('a' + p.y)};
}

// The setup stones and first player of the nodes before the first move, collected as they
// would stand on the board. Content that a game cannot hold is refused, never dropped.
class SetupReader {
public:
    explicit SetupReader(int boardSize)
        : _boardSize(boardSize),
          _cells(boardSize * boardSize, StoneColor::empty),
          _lastSetBy(_cells.size()),
          _lastSetInNode(_cells.size(), -1) {}

    // Applies the AB, AW and AE stones and the PL of one node, in that order of keys.
    void read(const SgfNode& node) {
        ++_nodesRead;
        for (const auto& [key, color] : kStoneKeys) {
            const auto values = node.list(key);
            if (!values) continue;
            for (const std::string& value : *values) {
                for (const Point p : _pointsOf(key, value)) {
                    const size_t index = p.x + p.y * _boardSize;
                    if (_lastSetInNode[index] == _nodesRead && _lastSetBy[index] != key) {
                        throw SgfUnsupportedContentException(
                            "[" + sgfPointText(p) + "] noktası aynı düğümde hem " + std::string(_lastSetBy[index]) +
                            " hem " + std::string(key) + " içinde");
                    }
                    _lastSetBy[index] = key;
                    _lastSetInNode[index] = _nodesRead;
                    if (_cells[index] == StoneColor::empty && color != StoneColor::empty) _order.push_back(p);
                    _cells[index] = color;
                }
            }
        }
        if (const auto player = playerOf(node)) _firstPlayer = player;
    }

    // The game that starts from this setup. Without PL, the first move's colour says who
    // starts a set-up position; a setup of black stones alone is a handicap (White first)
    // unless the first move says otherwise.
    GoGame makeGame(double komi, std::optional<StoneColor> firstMoveColor) const {
        SetupPosition setup;
        std::vector<bool> listed(_cells.size());
        for (const Point p : _order) {
            const size_t index = p.x + p.y * _boardSize;
            if (listed[index] || _cells[index] == StoneColor::empty) continue;
            listed[index] = true;
            (_cells[index] == StoneColor::black ? setup.black : setup.white).push_back(p);
        }
        const StoneColor usual =
            setup.white.empty() && !setup.black.empty() ? StoneColor::white : StoneColor::black;
        const bool hasStones = !setup.black.empty() || !setup.white.empty();
        setup.firstPlayer = _firstPlayer.value_or(hasStones ? firstMoveColor.value_or(usual) : usual);
        GoGame game(_boardSize, komi, std::move(setup));
        _refuseGroupsWithoutLiberties(game.board());
        return game;
    }

    // "PL" of a node: none when absent or empty; refused when not a colour.
    static std::optional<StoneColor> playerOf(const SgfNode& node) {
        const std::optional<std::string> value = node.single("PL");
        if (!value || value->empty()) return std::nullopt;
        const std::string color = upperAscii(*value);
        if (color == "B") return StoneColor::black;
        if (color == "W") return StoneColor::white;
        throw SgfUnsupportedContentException("PL[" + *value + "] geçerli bir renk değil (B ya da W olmalı)");
    }

private:
    static constexpr std::pair<std::string_view, StoneColor> kStoneKeys[] = {
        {"AB", StoneColor::black}, {"AW", StoneColor::white}, {"AE", StoneColor::empty}};

    // The points of one value: a single point, or a rectangle "aa:cc" (either corner first)
    // in row-major order. An empty value has none; anything else must lie on the board.
    std::vector<Point> _pointsOf(std::string_view key, std::string_view value) const {
        if (value.empty()) return {};
        const auto onBoard = [this](const std::optional<Point>& p) {
            return p && p->x < _boardSize && p->y < _boardSize;
        };
        const size_t colon = value.find(':');
        const std::optional<Point> from = decodePoint(value.substr(0, colon));
        const std::optional<Point> to =
            colon == std::string_view::npos ? from : decodePoint(value.substr(colon + 1));
        if (!onBoard(from) || !onBoard(to)) {
            throw SgfUnsupportedContentException(std::string(key) + "[" + std::string(value) +
                                                 "] tahtada bir nokta değil (tahta " +
                                                 std::to_string(_boardSize) + "×" +
                                                 std::to_string(_boardSize) + ")");
        }
        std::vector<Point> points;
        for (int y = std::min(from->y, to->y); y <= std::max(from->y, to->y); ++y) {
            for (int x = std::min(from->x, to->x); x <= std::max(from->x, to->x); ++x) points.push_back({x, y});
        }
        return points;
    }

    // The move rules assume every group has a liberty; a setup that breaks this cannot be
    // played on.
    static void _refuseGroupsWithoutLiberties(const GoBoard& board) {
        for (int y = 0; y < board.size(); ++y) {
            for (int x = 0; x < board.size(); ++x) {
                if (board.at(x, y) == StoneColor::empty) continue;
                if (board.groupAt(x, y).libertyCount() == 0) {
                    throw SgfUnsupportedContentException("başlangıç konumundaki [" + sgfPointText({x, y}) +
                                                         "] taşının hiç özgürlüğü yok");
                }
            }
        }
    }

    int _boardSize;
    std::vector<StoneColor> _cells;
    std::vector<Point> _order;  // points in the order a stone was first set on them
    std::optional<StoneColor> _firstPlayer;
    // Which key of which node last set each point: a point set by two keys of one node is
    // contradictory.
    std::vector<std::string_view> _lastSetBy;
    std::vector<int> _lastSetInNode;
    int _nodesRead = 0;
};

// The move of a node and the colour that the file gives it: the first value of a non-empty
// "B", else of a non-empty "W".
struct NodeMove {
    std::string value;
    StoneColor color;
};
std::optional<NodeMove> moveOf(const SgfNode& node) {
    if (auto black = node.single("B")) return NodeMove{std::move(*black), StoneColor::black};
    if (auto white = node.single("W")) return NodeMove{std::move(*white), StoneColor::white};
    return std::nullopt;
}

}  // namespace

GoGame SgfGameLoader::loadMainLine(const SgfNode& root) {
    const int size = boardSizeOf(root);
    const double komi = parseReal(root.single("KM").value_or("")).value_or(kDefaultKomi);

    // The setup of the nodes before the first move (and of the first move's own node).
    const auto next = [](const SgfNode* node) { return node->children.empty() ? nullptr : &node->children.front(); };
    SetupReader setup(size);
    const SgfNode* node = &root;
    std::optional<NodeMove> move;
    for (; node != nullptr; node = next(node)) {
        setup.read(*node);
        if ((move = moveOf(*node))) break;
    }
    GoGame game = setup.makeGame(komi, move ? std::optional(move->color) : std::nullopt);

    int movesRead = 0;
    for (; node != nullptr; node = next(node)) {
        if (movesRead > 0) _refuseSetupBetweenMoves(*node, game, movesRead);
        const std::optional<NodeMove> nodeMove = moveOf(*node);
        if (!nodeMove) continue;
        ++movesRead;
        if (game.isOver()) continue;  // every move after the end is dropped
        if (const std::optional<Point> point = decodePoint(nodeMove->value)) {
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

void SgfGameLoader::_refuseSetupBetweenMoves(const SgfNode& node, const GoGame& game, int movesRead) {
    const std::string after = ", " + std::to_string(movesRead) + ". hamleden sonra) desteklenmiyor";
    for (const char* key : {"AB", "AW", "AE"}) {
        const auto values = node.list(key);
        if (values && std::any_of(values->begin(), values->end(), [](const std::string& v) { return !v.empty(); })) {
            throw SgfUnsupportedContentException("hamlelerin arasında taş yerleştirme (" + std::string(key) + after);
        }
    }
    // A PL that names the player to move anyway changes nothing.
    const std::optional<StoneColor> player = SetupReader::playerOf(node);
    if (player && (game.isOver() || *player != game.currentPlayer())) {
        throw SgfUnsupportedContentException("hamlelerin arasında sıra değişikliği (PL[" +
                                             std::string(*player == StoneColor::black ? "B" : "W") + "]" + after);
    }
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
