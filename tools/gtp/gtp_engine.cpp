/*
 * Answers Go Text Protocol commands one line at a time: handleLine splits the line, finds the
 * command in a table of member handlers and frames the handler's Reply. The position is kept as a
 * setup plus a move history, and _game is the result of playing them out. Handlers that change the
 * size, komi, setup or past moves must call _rebuild, while a new move goes through _apply, which
 * extends both _game and _history. Moves come from StrongEngine if it was configured, otherwise
 * from HeuristicAi. The score and the status lists share one cached estimate.
 */
#include "gtp_engine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/board_constants.h"
#include "core/errors.h"
#include "core/go_rules.h"
#include "core/scoring.h"
#include "core/sgf_game_loader.h"
#include "core/sgf_parser.h"
#include "core/sgf_writer.h"

#ifndef MORVELO_VERSION
// Fallback for builds that do not define the version; the version command then answers "0".
#define MORVELO_VERSION "0"
#endif

namespace kestrin {
namespace {

constexpr std::string_view kColumnLetters = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
// SGF files larger than this are refused rather than read into memory.
constexpr std::streamoff kMaxSgfFileBytes = 16 * 1024 * 1024;

std::string lowercase(std::string text) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::optional<StoneColor> parseColor(const std::string& text) {
    const std::string word = lowercase(text);
    if (word == "b" || word == "black") return StoneColor::black;
    if (word == "w" || word == "white") return StoneColor::white;
    return std::nullopt;
}

std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so the pointer test is what refuses
    // "12x". Empty text and numbers too large for int come back as errors. A minus sign is
    // accepted, so callers check the range themselves.
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<double> parseReal(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan"; the finite test keeps them out of the komi and the
    // clocks.
    if (error != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "12", "3.5": the shortest of one decimal.
std::string formatPoints(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    std::string text = buffer;
    // The format prints one decimal in any case, so 12 arrives as "12.0" and loses its last two
    // characters, while "3.5" stays. The length test comes first because size() - 2 would wrap
    // around on shorter text.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) {
        text.resize(text.size() - 2);
    }
    return text;
}

// The protocol's preprocessing: control characters other than tab and newline dropped,
// the comment cut, tabs turned into spaces; then split on white space.
std::vector<std::string> tokenize(std::string_view line) {
    std::string clean;
    for (char c : line) {
        if (c == '#') break;
        // Compared as unsigned, bytes of 128 and above pass the test below, so UTF-8 letters in a
        // file name survive. As a signed char they would be negative and count as control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\t') {
            clean += ' ';
        } else if (u >= 32 && u != 127) {
            clean += c;
        }
    }
    std::istringstream words(clean);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;) tokens.push_back(word);
    return tokens;
}

}  // namespace

namespace {
// Playouts behind final_score and final_status_list of the strong engine.
constexpr std::int64_t kJudgingPlayouts = 4000;

// Must match the order of _clocks. Callers take the colour from parseColor, so it is black or
// white and not empty.
int clockIndex(StoneColor color) { return color == StoneColor::black ? 0 : 1; }
}  // namespace

// _game is built from _boardSize and _komi, which works because the class declares both before it
// and members are initialised in declaration order. Moving _game above them would make it read
// uninitialised values.
GtpEngine::GtpEngine(int level, std::optional<std::uint64_t> seed,
                     std::optional<StrongGtpSettings> strong)
    : _levelValue(level),
      _seed(seed),
      _game(_boardSize, _komi),
      _clocks{engine::TimeControl(strong ? strong->moveTime : std::chrono::milliseconds(1000)),
              engine::TimeControl(strong ? strong->moveTime : std::chrono::milliseconds(1000))} {
    if (strong) {
        engine::StrongEngineOptions options;
        options.threads = strong->threads;
        // Without a seed the strong engine gets 0, whereas HeuristicAi is handed the optional
        // itself and can tell that none was given.
        options.seed = seed.value_or(0);
        _strong = std::make_unique<engine::StrongEngine>(options);
        _searchLog = strong->searchLog;
    }
}

const std::vector<GtpEngine::Command>& GtpEngine::_commands() {
    // One row here makes a command known to handleLine, known_command and list_commands alike;
    // list_commands prints in this order. Names are matched exactly, including case.
    static const std::vector<Command> commands = {
        {"protocol_version", &GtpEngine::_protocolVersion},
        {"name", &GtpEngine::_name},
        {"version", &GtpEngine::_version},
        {"known_command", &GtpEngine::_knownCommand},
        {"list_commands", &GtpEngine::_listCommands},
        {"quit", &GtpEngine::_quitCommand},
        {"boardsize", &GtpEngine::_boardsize},
        {"clear_board", &GtpEngine::_clearBoard},
        {"komi", &GtpEngine::_komiCommand},
        {"play", &GtpEngine::_play},
        {"genmove", &GtpEngine::_genmove},
        {"undo", &GtpEngine::_undo},
        {"showboard", &GtpEngine::_showboard},
        {"fixed_handicap", &GtpEngine::_fixedHandicap},
        {"final_score", &GtpEngine::_finalScore},
        {"loadsgf", &GtpEngine::_loadsgf},
        {"is_legal", &GtpEngine::_isLegal},
        {"list_stones", &GtpEngine::_listStones},
        {"captures", &GtpEngine::_capturesCommand},
        {"printsgf", &GtpEngine::_printsgf},
        {"morvelo-level", &GtpEngine::_level},
        {"time_settings", &GtpEngine::_timeSettings},
        {"time_left", &GtpEngine::_timeLeft},
        {"final_status_list", &GtpEngine::_finalStatusList},
    };
    return commands;
}

std::string GtpEngine::handleLine(std::string_view line) {
    std::vector<std::string> tokens = tokenize(line);
    if (tokens.empty()) return {};
    std::string id;
    const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    // A first word made only of digits is the command id. It stays text, so its length is no
    // matter and it is echoed exactly: "007 name" is answered with "=007 Morvelo". Tokens are
    // never empty, so all_of cannot succeed on nothing.
    if (std::all_of(tokens[0].begin(), tokens[0].end(), isDigit)) {
        id = tokens[0];
        tokens.erase(tokens.begin());
    }
    // Stands as the answer when the lookup below finds no command.
    Reply reply{false, "unknown command"};
    if (!tokens.empty()) {
        const std::string name = tokens[0];
        const Args args(tokens.begin() + 1, tokens.end());
        const auto& commands = _commands();
        const auto found = std::find_if(commands.begin(), commands.end(),
                                        [&](const Command& c) { return name == c.name; });
        if (found != commands.end()) {
            try {
                reply = (this->*(found->handler))(args);
            } catch (const std::exception& error) {
                reply = {false, error.what()};
            }
        }
    } else {
        // The line held an id and nothing else.
        reply = {false, "syntax error"};
    }
    // The id follows the status sign directly, and the space appears only before text: "=12 D4"
    // with an id, a bare "=" for success with nothing to say. The blank line ends the response.
    return std::string(reply.ok ? "=" : "?") + id + (reply.text.empty() ? "" : " ") + reply.text +
           "\n\n";
}

GtpEngine::Reply GtpEngine::_protocolVersion(const Args&) { return {true, "2"}; }
GtpEngine::Reply GtpEngine::_name(const Args&) { return {true, "Morvelo"}; }
GtpEngine::Reply GtpEngine::_version(const Args&) { return {true, MORVELO_VERSION}; }

GtpEngine::Reply GtpEngine::_knownCommand(const Args& args) {
    if (args.size() != 1) return {false, "syntax error"};
    const auto& commands = _commands();
    const bool known = std::any_of(commands.begin(), commands.end(),
                                   [&](const Command& c) { return args[0] == c.name; });
    return {true, known ? "true" : "false"};
}

GtpEngine::Reply GtpEngine::_listCommands(const Args&) {
    std::string text;
    for (const Command& c : _commands()) {
        // Newlines go between names only, since an empty line would end the response early.
        if (!text.empty()) text += '\n';
        text += c.name;
    }
    return {true, text};
}

GtpEngine::Reply GtpEngine::_quitCommand(const Args&) {
    // Only a flag is set, so this reply still comes back from handleLine; quitRequested then
    // reports true.
    _quit = true;
    return {true, ""};
}

GtpEngine::Reply GtpEngine::_boardsize(const Args& args) {
    if (args.size() != 1) return {false, "syntax error"};
    const std::optional<int> size = parseInt(args[0]);
    if (!size) return {false, "syntax error"};
    if (*size < 1 || *size > kMaxBoardSize) return {false, "unacceptable size"};
    _boardSize = *size;
    // The old setup and moves hold coordinates of the previous size, so they must be gone before
    // _rebuild replays them on the new board.
    _setup = {};
    _history.clear();
    _rebuild();
    return {true, ""};
}

GtpEngine::Reply GtpEngine::_clearBoard(const Args&) {
    // Size, komi, level and clocks stay as they are; the setup goes too, so handicap stones are
    // removed as well.
    _setup = {};
    _history.clear();
    _rebuild();
    return {true, ""};
}

GtpEngine::Reply GtpEngine::_komiCommand(const Args& args) {
    if (args.size() != 1) return {false, "syntax error"};
    const std::optional<double> komi = parseReal(args[0]);
    if (!komi) return {false, "syntax error"};
    _komi = *komi;
    // Replaying the moves puts the new komi into _game and drops the cached margin, which was
    // reckoned with the old one.
    _rebuild();
    return {true, ""};
}

GtpEngine::Reply GtpEngine::_play(const Args& args) {
    if (args.size() != 2) return {false, "syntax error"};
    const std::optional<StoneColor> color = parseColor(args[0]);
    bool isPass = false;
    const std::optional<Point> point = _parseVertex(args[1], isPass);
    // _parseVertex returns no point both for a pass and for bad text; isPass tells them apart.
    if (!color || (!point && !isPass)) return {false, "syntax error"};
    try {
        _apply(*color, point);
    } catch (const IllegalMoveException&) {
        return {false, "illegal move"};
    }
    return {true, ""};
}

GtpEngine::Reply GtpEngine::_genmove(const Args& args) {
    if (args.size() != 1) return {false, "syntax error"};
    const std::optional<StoneColor> color = parseColor(args[0]);
    if (!color) return {false, "syntax error"};
    // A copy with the asked colour to move, so _game stays untouched until _apply plays the chosen
    // move.
    const GoGame position = _positionFor(*color);
    std::optional<Point> point;
    if (_strong) {
        const std::vector<StoneColor> cells = position.board().cells();
        // The time budget depends on how many points are still empty.
        const int empty = static_cast<int>(std::count(cells.begin(), cells.end(), StoneColor::empty));
        const engine::EngineMove move = _strong->chooseMove(
            position, *color, _clocks[clockIndex(*color)].budget(empty));
        _logSearch(move);
        // Resigning returns before _apply, so nothing is recorded and a later undo takes back the
        // move before it.
        if (move.decision == engine::EngineDecision::resign) return {true, "resign"};
        // Any other decision leaves point empty, which is played and answered as a pass.
        if (move.decision == engine::EngineDecision::play) point = move.point;
    } else {
        // A new player is made for each move, so a changed level takes effect at the next genmove,
        // and a fixed seed starts afresh every time.
        const AiMove move = HeuristicAi(_levelValue, _seed).chooseMove(position, *color);
        if (!move.isPass()) point = Point{*move.x, *move.y};
    }
    // The engine's move passes the same legality check as a controller's; a refused one throws and
    // becomes a failure reply.
    _apply(*color, point);
    return {true, point ? _vertex(*point) : "pass"};
}

void GtpEngine::_logSearch(const engine::EngineMove& move) const {
    if (!_searchLog) return;
    const engine::SearchResult& s = move.search;
    // Serves only to turn the search's move indices into x and y, so it needs the size but no
    // stones.
    const engine::Board board(_boardSize);
    *_searchLog << s.playouts << " playouts in " << formatPoints(s.seconds) << " s, mean margin "
                << formatPoints(s.meanScore) << " for Black;";
    // At most five moves, in the order the search lists them. Win rates are rounded to whole
    // percent: 0.537 becomes 53.7, plus 0.5 is 54.2, cut to 54.
    for (size_t i = 0; i < std::min<size_t>(s.moves.size(), 5); ++i) {
        const engine::MoveStats& m = s.moves[i];
        *_searchLog << ' '
                    << (m.move == engine::kPass ? std::string("pass")
                                                : _vertex({board.xOf(m.move), board.yOf(m.move)}))
                    << ' ' << m.visits << "v " << static_cast<int>(m.winRate * 100 + 0.5) << '%';
    }
    *_searchLog << std::endl;
}

// Treats the turn and the ko point as _applyTo does, so the engine thinks about the same position
// its move is then played in. Change the two together.
GoGame GtpEngine::_positionFor(StoneColor color) const {
    GoGame position = _game;
    if (position.currentPlayer() != color) {
        position.setCurrentPlayer(color);
        position.setKoPoint(std::nullopt);
    }
    return position;
}

GtpEngine::Reply GtpEngine::_undo(const Args&) {
    if (_history.empty()) return {false, "cannot undo"};
    // Replaying the shortened history brings back captured stones, the ko point and the turn
    // without any reverse step. Setup stones are not in the history, so undo never removes a
    // handicap.
    _history.pop_back();
    _rebuild();
    return {true, ""};
}

GtpEngine::Reply GtpEngine::_showboard(const Args&) {
    const GoBoard& board = _game.board();
    const int n = board.size();
    // Two spaces stand over the two-character row numbers, so the letters line up with the
    // columns.
    std::string letters = "  ";
    for (int x = 0; x < n; ++x) {
        letters += ' ';
        letters += kColumnLetters[x];
    }
    // The leading newline puts the diagram below the "=" line, where the first row of letters
    // would otherwise be shifted.
    std::string text = "\n" + letters + "\n";
    for (int y = 0; y < n; ++y) {
        char row[16];
        // y runs from the top while rows are numbered from the bottom: on a 19 board y = 0 is row
        // 19 and y = 18 is row 1.
        std::snprintf(row, sizeof row, "%2d", n - y);
        text += row;
        for (int x = 0; x < n; ++x) {
            text += ' ';
            const StoneColor c = board.at(x, y);
            text += c == StoneColor::black ? 'X' : c == StoneColor::white ? 'O' : '.';
        }
        text += ' ';
        text += std::to_string(n - y);
        text += '\n';
    }
    text += letters;
    return {true, text};
}

GtpEngine::Reply GtpEngine::_fixedHandicap(const Args& args) {
    if (args.size() != 1) return {false, "syntax error"};
    const std::optional<int> count = parseInt(args[0]);
    if (!count) return {false, "syntax error"};
    // Looks at the record, not at the stones, so a single pass is enough to refuse a handicap.
    if (!_history.empty() || !_setup.black.empty() || !_setup.white.empty()) {
        return {false, "board not empty"};
    }
    const std::vector<Point> points = standardHandicapPoints(_boardSize, *count);
    // Comparing the lengths also refuses a count for which this board size does not yield exactly
    // that many standard points.
    if (*count < 2 || *count > 9 || static_cast<int>(points.size()) != *count) {
        return {false, "invalid number of stones"};
    }
    // The stones go into the setup rather than the history, and White moves first.
    _setup = {points, {}, StoneColor::white};
    _rebuild();
    std::string text;
    for (const Point& p : points) {
        if (!text.empty()) text += ' ';
        text += _vertex(p);
    }
    return {true, text};
}

GtpEngine::Reply GtpEngine::_finalScore(const Args&) {
    const double margin = _ownership().blackMargin;
    if (margin == 0) return {true, "0"};
    // The sign picks the winner and only the size is printed: a margin of -3.5 gives "W+3.5".
    return {true, std::string(margin > 0 ? "B+" : "W+") + formatPoints(std::abs(margin))};
}

GtpEngine::Reply GtpEngine::_loadsgf(const Args& args) {
    if (args.empty() || args.size() > 2) return {false, "syntax error"};
    std::optional<int> moveNumber;
    if (args.size() == 2) {
        moveNumber = parseInt(args[1]);
        if (!moveNumber) return {false, "syntax error"};
    }
    // Opened at the end so that tellg gives the length, and in binary so that this length equals
    // the bytes read.
    std::ifstream file(args[0], std::ios::binary | std::ios::ate);
    if (!file) return {false, "cannot load file"};
    const std::streamoff length = file.tellg();
    // tellg reports failure as -1, which must be caught before the conversion to size_t.
    if (length < 0 || length > kMaxSgfFileBytes) return {false, "cannot load file"};
    std::string text(static_cast<size_t>(length), '\0');
    // The stream still stands at the end; without this the read would get nothing.
    file.seekg(0);
    if (!file.read(text.data(), length)) return {false, "cannot load file"};

    const SgfParseResult parsed = SgfParser::tryParse(text);
    if (!parsed.ok()) return {false, "cannot load file: " + parsed.errorMessage};
    // No member has changed so far, so a file refused up to this point leaves the current game in
    // place.
    const GoGame loaded = SgfGameLoader::loadMainLine(*parsed.root);

    // "loadsgf file n" sets up the position before move n.
    const auto& records = loaded.moves();
    size_t kept = records.size();
    // With n = 50 the first 49 moves are kept, with n = 1 none. Zero and negative numbers count as
    // 1, and a number past the end keeps the whole game.
    if (moveNumber) kept = std::min(kept, static_cast<size_t>(std::max(*moveNumber, 1) - 1));
    _boardSize = loaded.boardSize();
    _komi = loaded.komi();
    _setup = {loaded.handicap(), loaded.whiteSetup(), loaded.firstPlayer()};
    _history.clear();
    for (size_t i = 0; i < kept; ++i) {
        const MoveRecord& r = records[i];
        // A pass has no coordinates, so x and y are read only for a real move.
        _history.push_back({r.color, r.isPass() ? std::nullopt : std::optional(Point{*r.x, *r.y})});
    }
    _rebuild();
    // The side to move after the kept moves, not at the end of the file.
    return {true, _game.currentPlayer() == StoneColor::black ? "black" : "white"};
}

GtpEngine::Reply GtpEngine::_isLegal(const Args& args) {
    if (args.size() != 2) return {false, "syntax error"};
    const std::optional<StoneColor> color = parseColor(args[0]);
    bool isPass = false;
    const std::optional<Point> point = _parseVertex(args[1], isPass);
    if (!color || (!point && !isPass)) return {false, "syntax error"};
    if (isPass) return {true, "1"};
    // The ko point binds only the side to move.
    const std::optional<int> ko =
        *color == _game.currentPlayer() ? _game.koPoint() : std::nullopt;
    // The same test and ko rule as in _apply, so the answer agrees with what play would do.
    return {true, GoRules::isLegalMove(_game.board(), point->x, point->y, *color, ko) ? "1" : "0"};
}

GtpEngine::Reply GtpEngine::_listStones(const Args& args) {
    if (args.size() != 1) return {false, "syntax error"};
    const std::optional<StoneColor> color = parseColor(args[0]);
    if (!color) return {false, "syntax error"};
    std::string text;
    const GoBoard& board = _game.board();
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            if (board.at(x, y) != *color) continue;
            if (!text.empty()) text += ' ';
            // Stones are listed row by row from the top edge; with none, the reply is a success
            // without text.
            text += _vertex({x, y});
        }
    }
    return {true, text};
}

GtpEngine::Reply GtpEngine::_capturesCommand(const Args& args) {
    if (args.size() != 1) return {false, "syntax error"};
    const std::optional<StoneColor> color = parseColor(args[0]);
    if (!color) return {false, "syntax error"};
    return {true, std::to_string(_game.captures(*color))};
}

GtpEngine::Reply GtpEngine::_printsgf(const Args& args) {
    if (args.size() > 1) return {false, "syntax error"};
    const std::string sgf = SgfWriter::write(_game);
    if (args.empty()) return {true, sgf};
    std::ofstream file(args[0], std::ios::binary | std::ios::trunc);
    // The explicit flush brings a late write error, such as a full disk, into the reply; on
    // closing in the destructor it would go unnoticed.
    if (!(file << sgf << '\n') || !file.flush()) return {false, "cannot write file"};
    return {true, ""};
}

GtpEngine::Reply GtpEngine::_level(const Args& args) {
    // Without an argument the command is a query.
    if (args.empty()) return {true, std::to_string(_levelValue)};
    if (args.size() != 1) return {false, "syntax error"};
    const std::optional<int> level = parseInt(args[0]);
    if (!level || *level < 1 || *level > 9) return {false, "level must be 1 to 9"};
    _levelValue = *level;
    return {true, ""};
}

GtpEngine::Reply GtpEngine::_timeSettings(const Args& args) {
    if (args.size() != 3) return {false, "syntax error"};
    const std::optional<double> main = parseReal(args[0]);
    const std::optional<double> period = parseReal(args[1]);
    const std::optional<int> stones = parseInt(args[2]);
    if (!main || !period || !stones || *main < 0 || *period < 0 || *stones < 0) {
        return {false, "syntax error"};
    }
    // Both colours get the same settings, replacing the time per move set in the constructor.
    for (engine::TimeControl& clock : _clocks) clock.setSettings(*main, *period, *stones);
    return {true, ""};
}

GtpEngine::Reply GtpEngine::_timeLeft(const Args& args) {
    if (args.size() != 3) return {false, "syntax error"};
    const std::optional<StoneColor> color = parseColor(args[0]);
    const std::optional<double> seconds = parseReal(args[1]);
    const std::optional<int> stones = parseInt(args[2]);
    if (!color || !seconds || !stones || *stones < 0) return {false, "syntax error"};
    // Only the named colour's clock changes; its next genmove draws its budget from it.
    _clocks[clockIndex(*color)].setTimeLeft(*seconds, *stones);
    return {true, ""};
}

GtpEngine::Reply GtpEngine::_finalStatusList(const Args& args) {
    if (args.size() != 1) return {false, "syntax error"};
    const std::string status = lowercase(args[0]);
    if (status != "alive" && status != "dead" && status != "seki") return {false, "syntax error"};
    // Refers into the cache, so nothing in this handler may reset or refill it while the loop
    // runs.
    const std::vector<Point>& dead = _ownership().deadStones;
    std::string text;
    const GoBoard& board = _game.board();
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            // The estimate names dead stones only, so "seki" gives an empty list.
            if (board.at(x, y) == StoneColor::empty || status == "seki") continue;
            const bool isDead = std::find(dead.begin(), dead.end(), Point{x, y}) != dead.end();
            // "dead" keeps the stones in the list and "alive" the rest. With the levels the list
            // is empty, so every stone is alive.
            if (isDead != (status == "dead")) continue;
            if (!text.empty()) text += ' ';
            text += _vertex({x, y});
        }
    }
    return {true, text};
}

const engine::OwnershipEstimate& GtpEngine::_ownership() {
    // Keyed on the board alone, so final_score followed by final_status_list runs the playouts
    // once and both rest on the same judgement. Changes the board does not show, such as the komi,
    // rely on the reset in _rebuild.
    if (!_ownershipCache || !(_ownershipCache->first == _game.board())) {
        engine::OwnershipEstimate estimate;
        if (_strong) {
            estimate = _strong->estimateOwnership(_game, kJudgingPlayouts);
        } else {
            // Only the margin is filled in; deadStones stays empty.
            estimate.blackMargin = AreaScoring::score(_game.board(), _komi).scoreDiff;
        }
        _ownershipCache.emplace(_game.board(), std::move(estimate));
    }
    return _ownershipCache->second;
}

void GtpEngine::_rebuild() {
    _ownershipCache.reset();  // the komi or the history may have changed
    GoGame game(_boardSize, _komi, _setup);
    // Replays through _applyTo, because _apply would append to the very history this loop walks
    // over.
    for (const auto& [color, point] : _history) _applyTo(game, color, point);
    // _game is replaced only once the whole replay has succeeded.
    _game = std::move(game);
}

void GtpEngine::_apply(StoneColor color, std::optional<Point> point) {
    // Checked first: a refused move must leave the turn and the ko point as they were.
    const std::optional<int> ko = color == _game.currentPlayer() ? _game.koPoint() : std::nullopt;
    if (point && !GoRules::isLegalMove(_game.board(), point->x, point->y, color, ko)) {
        throw IllegalMoveException("illegal move");
    }
    _applyTo(_game, color, point);
    // Recorded after the move has been played, so a move that throws never enters the history that
    // _rebuild replays.
    _history.push_back({color, point});
}

// Static, with the game passed in, so that _rebuild can use it on its local game and _apply on
// _game.
void GtpEngine::_applyTo(GoGame& game, StoneColor color, std::optional<Point> point) {
    if (game.currentPlayer() != color) {
        // A second move of one colour: the ko ban belonged to the other side.
        game.setCurrentPlayer(color);
        game.setKoPoint(std::nullopt);
    }
    if (point) {
        game.playMove(point->x, point->y);
    } else {
        game.setConsecutivePasses(0);  // the controller, not the passes, ends the game
        game.pass();
    }
}

std::string GtpEngine::_vertex(Point p) const {
    std::string text(1, kColumnLetters[p.x]);
    // Rows count from the bottom: on a 19 board the point (3, 3) is D16.
    text += std::to_string(_boardSize - p.y);
    return text;
}

std::optional<Point> GtpEngine::_parseVertex(const std::string& text, bool& isPass) const {
    isPass = lowercase(text) == "pass";
    // A vertex needs a letter and at least one digit. isPass has been set by now on every path, so
    // callers can rely on it.
    if (isPass || text.size() < 2) return std::nullopt;
    const auto column = kColumnLetters.find(
        static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))));
    const std::optional<int> row = parseInt(text.substr(1));
    if (column == std::string_view::npos || !row) return std::nullopt;
    const int x = static_cast<int>(column);
    if (x >= _boardSize || *row < 1 || *row > _boardSize) return std::nullopt;
    // The inverse of _vertex: on a 19 board D4 becomes (3, 15).
    return Point{x, _boardSize - *row};
}

}  // namespace kestrin
