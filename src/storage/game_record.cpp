/*
 * Builds game records from new-game settings, an imported SGF or stored JSON, and turns them back
 * into JSON or a playable game. Each factory fills a default record field by field and returns it
 * by value; the two copying methods change a copy, so the source record stays as it was. toJson
 * and fromJson use the same keys, so a field added to one needs its counterpart in the other, and
 * a key that stored files may lack must be read with an optional reader. The moves live only in
 * the SGF text, which toGoGame parses afresh on each call.
 */
#include "game_record.h"

#include <algorithm>
#include <random>

#include "core/go_board.h"
#include "core/sgf_game_loader.h"
#include "core/sgf_parser.h"
#include "core/sgf_writer.h"
#include "json_fields.h"

namespace kestrin {
namespace {

using namespace json_fields;

constexpr size_t kMaxIdLength = 128;

// Digits are produced lowest first and then reversed. For 71 the loop pushes 'z' (35) and then
// '1', giving "1z". The do-while runs once even for 0, so the result is "0" and not an empty
// string.
std::string base36(std::uint64_t value) {
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text;
    do {
        text.push_back(kDigits[value % 36]);
        value /= 36;
    } while (value != 0);
    std::reverse(text.begin(), text.end());
    return text;
}

// Bounds that readEngine applies to a stored engine. A record saved with values outside them is
// refused as a whole on loading, so settings must stay within them. The name limit counts bytes,
// so a non-ASCII letter in UTF-8 uses up more than one.
constexpr size_t kMaxEngineNameBytes = 200;
constexpr int kMaxEngineMoveSeconds = 600;

std::string computerName(const std::string& rankLabel) { return "Yapay Zeka (" + rankLabel + ")"; }

// A chosen engine's own name wins; the rank label is used only when there is no engine.
std::string computerName(const NewGameSettings& settings) {
    return settings.computerEngine ? settings.computerEngine->name : computerName(settings.aiRankLabel);
}

// Writes an explicit null for a level opponent instead of leaving the key out, so the set of keys
// is the same in every record.
Json engineJson(const std::optional<ComputerEngineChoice>& engine) {
    if (!engine) return nullptr;
    return Json{
        {"kind", engine->kind == ComputerEngineChoice::Kind::strong ? "strong" : "external"},
        {"name", engine->name},
        {"moveSeconds", engine->moveSeconds},
    };
}

// An absent or null key means a level opponent, so files without the key still load. Anything else
// must be a complete, valid engine; otherwise this throws and the whole record is refused.
std::optional<ComputerEngineChoice> readEngine(const Json& object) {
    constexpr std::string_view kKey = "computerEngine";
    const auto found = object.find(kKey);
    if (found == object.end() || found->is_null()) return std::nullopt;
    const Json& engine = *found;
    // For a non-object all three iterators become engine.end(), so the single test below rejects
    // it together with missing keys. That test compares with end() before it looks at a type,
    // which keeps an end iterator from being dereferenced.
    const auto kind = engine.is_object() ? engine.find("kind") : engine.end();
    const auto name = engine.is_object() ? engine.find("name") : engine.end();
    const auto seconds = engine.is_object() ? engine.find("moveSeconds") : engine.end();
    if (kind == engine.end() || !kind->is_string() || name == engine.end() || !name->is_string() ||
        seconds == engine.end() || !seconds->is_number_integer()) {
        failWrongType(kKey, "kind, name ve moveSeconds anahtarlı nesne");
    }
    ComputerEngineChoice choice;
    if (*kind == "strong") {
        choice.kind = ComputerEngineChoice::Kind::strong;
    } else if (*kind == "external") {
        choice.kind = ComputerEngineChoice::Kind::external;
    } else {
        failUnknownValue(kKey);
    }
    choice.name = name->get<std::string>();
    // Read in 64 bits and range-checked before the cast to int: 4294967301 is refused here, where
    // narrowing it first would typically give 5 and pass.
    const auto moveSeconds = seconds->get<std::int64_t>();
    if (choice.name.empty() || choice.name.size() > kMaxEngineNameBytes || moveSeconds < 1 ||
        moveSeconds > kMaxEngineMoveSeconds) {
        failUnknownValue(kKey);
    }
    choice.moveSeconds = static_cast<int>(moveSeconds);
    return choice;
}

// Both branches are wrapped in Json because the conditional operator needs one common type.
template <typename T>
Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The key must be present, though an empty list is valid. Each entry must hold exactly two
// numbers; intFromNumber cuts fractions, so [3.0, 15.0] reads as the point 3, 15.
std::vector<Point> readHandicapStones(const Json& object) {
    constexpr std::string_view kKey = "handicapStones";
    const Json& list = requireArray(object, kKey);
    std::vector<Point> points;
    points.reserve(list.size());
    for (const Json& pair : list) {
        if (!pair.is_array() || pair.size() != 2) failWrongType(kKey, "[x, y] listesi");
        points.push_back({intFromNumber(pair[0], kKey), intFromNumber(pair[1], kKey)});
    }
    return points;
}

}  // namespace

// Joins the microseconds since the epoch and 32 random bits, both in base 36, so records made in
// the same microsecond still get different ids with high probability. At most 13 + 1 + 7 = 21
// characters, all of them accepted by isSafeId.
std::string GameRecord::_generateId() {
    static_assert(std::is_same_v<std::random_device::result_type, unsigned int>);
    std::random_device randomSource;
    std::uniform_int_distribution<std::uint32_t> anyUint32;
    const auto micros = currentTimestamp().time_since_epoch().count();
    return base36(static_cast<std::uint64_t>(micros)) + "-" + base36(anyUint32(randomSource));
}

// Dots and slashes are excluded, so an id joined to a folder path cannot lead out of that folder.
// Explicit ranges keep the check independent of the locale, and non-ASCII bytes fail it.
bool GameRecord::isSafeId(std::string_view id) {
    return !id.empty() && id.size() <= kMaxIdLength &&
           std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      c == '-' || c == '_';
           });
}

GameRecord GameRecord::startNew(const NewGameSettings& settings) {
    GameRecord record;
    record._id = _generateId();
    // One clock reading serves both fields, so a fresh record has equal creation and update times.
    record._createdAt = record._updatedAt = currentTimestamp();
    record._boardSize = settings.boardSize;
    record._komi = settings.komi;
    record._handicapStones = settings.handicap;
    record._opponent = settings.opponent;
    record._aiLevel = settings.aiLevel;
    record._aiColor = settings.aiColor;
    record._mainTimeSeconds = settings.mainTimeSeconds;
    record._byoYomiSeconds = settings.byoYomiSeconds;
    record._byoYomiPeriods = settings.byoYomiPeriods;
    // The record starts with the SGF of a game without moves, so toGoGame has text to parse before
    // the first move.
    record._sgf = SgfWriter::write(GoGame(settings.boardSize, settings.komi, settings.handicap));
    if (settings.opponent == OpponentType::humanVsHuman) {
        record._blackName = "Siyah (Oyuncu)";
        record._whiteName = "Beyaz (Oyuncu)";
    } else if (settings.aiColor == StoneColor::black) {
        record._blackName = computerName(settings);
        record._whiteName = settings.playerName;
    } else {
        record._blackName = settings.playerName;
        record._whiteName = computerName(settings);
    }
    // Kept only for games against the computer; an engine left in the settings of a two-player
    // game is not stored.
    if (settings.opponent == OpponentType::humanVsAi) record._computerEngine = settings.computerEngine;
    record._gameType = std::string(gameFormatName(settings.format));
    record._simulSessionId = settings.simulSessionId;
    record._simulBoardNo = settings.simulBoardNo;
    record._tournamentPairingId = settings.tournamentPairingId;
    return record;
}

// The clock settings keep their zero defaults. The SGF text is stored as given and not rewritten
// from `game`, so content outside the main line stays in the record.
GameRecord GameRecord::imported(const GoGame& game, std::string sgf) {
    GameRecord record;
    record._id = _generateId();
    record._createdAt = record._updatedAt = currentTimestamp();
    record._boardSize = game.boardSize();
    record._komi = game.komi();
    record._handicapStones = game.handicap();
    record._opponent = OpponentType::humanVsHuman;
    // Level and colour have no effect on the names here, but toJson writes them for every opponent
    // type, so they get fixed values.
    record._aiLevel = 5;
    record._aiColor = StoneColor::white;
    record._finished = true;
    record._resultText = "İçe aktarılan SGF";
    record._sgf = std::move(sgf);
    record._blackName = "Siyah (SGF)";
    record._whiteName = "Beyaz (SGF)";
    record._gameType = "Go";
    return record;
}

// Since none keeps the old result text, this method cannot clear a result, even when `finished`
// goes back to false.
GameRecord GameRecord::copyWith(bool finished, std::optional<std::string> resultText,
                                std::string sgf) const {
    GameRecord copy = *this;
    copy._updatedAt = currentTimestamp();
    copy._finished = finished;
    if (resultText) copy._resultText = std::move(resultText);
    copy._sgf = std::move(sgf);
    return copy;
}

// Meant for games against the computer: the name replaced is the one on the side of `_aiColor`,
// whatever the opponent type. The level stays as stored and the update time is not touched, so the
// record keeps its place in a list sorted by it.
GameRecord GameRecord::withLevelOpponent(const std::string& rankLabel) const {
    GameRecord copy = *this;
    copy._computerEngine.reset();
    (_aiColor == StoneColor::black ? copy._blackName : copy._whiteName) = computerName(rankLabel);
    return copy;
}

GoGame GameRecord::toGoGame() const { return SgfGameLoader::loadMainLine(SgfParser::parse(_sgf)); }

GameFormat GameRecord::format() const {
    return gameFormatFromName(_gameType).value_or(GameFormat::standard);
}

nlohmann::ordered_json GameRecord::toJson() const {
    Json handicap = Json::array();
    // The braced pair becomes a nested array, so a stone at 3, 15 is written as [3,15], the shape
    // readHandicapStones expects.
    for (const Point& p : _handicapStones) handicap.push_back({p.x, p.y});
    // The outer braces make a JSON object only because every entry is a pair that starts with a
    // string; one entry of another shape would turn the whole value into an array.
    return Json{
        {"id", _id},
        {"createdAt", toLocalIsoString(_createdAt)},
        {"updatedAt", toLocalIsoString(_updatedAt)},
        {"boardSize", _boardSize},
        {"komi", _komi},
        {"handicapStones", std::move(handicap)},
        {"opponent", opponentTypeName(_opponent)},
        {"aiLevel", _aiLevel},
        {"aiColor", stoneColorName(_aiColor)},
        {"mainTimeSeconds", _mainTimeSeconds},
        {"byoYomiSeconds", _byoYomiSeconds},
        {"byoYomiPeriods", _byoYomiPeriods},
        {"finished", _finished},
        {"resultText", orNull(_resultText)},
        {"sgf", _sgf},
        {"blackName", _blackName},
        {"whiteName", _whiteName},
        {"gameType", _gameType},
        {"simulSessionId", orNull(_simulSessionId)},
        {"simulBoardNo", orNull(_simulBoardNo)},
        {"tournamentPairingId", orNull(_tournamentPairingId)},
        {"computerEngine", engineJson(_computerEngine)},
    };
}

// Throws at the first bad key, and the half-filled local record is discarded with it.
GameRecord GameRecord::fromJson(const nlohmann::ordered_json& json) {
    const Json& object = requireObject(json);
    GameRecord record;
    record._id = requireString(object, "id");
    // Checked on reading too, because the id taken from the content, not the name of the file it
    // came from, later decides which file is saved or deleted.
    if (!isSafeId(record._id)) failUnknownValue("id");
    record._createdAt = requireTimestamp(object, "createdAt");
    record._updatedAt = requireTimestamp(object, "updatedAt");
    record._boardSize = requireInt(object, "boardSize");
    if (record._boardSize < 1 || record._boardSize > kMaxBoardSize) failUnknownValue("boardSize");
    record._komi = requireNumber(object, "komi");
    record._handicapStones = readHandicapStones(object);
    const auto opponent = opponentTypeFromName(requireString(object, "opponent"));
    if (!opponent) failUnknownValue("opponent");
    record._opponent = *opponent;
    record._aiLevel = requireInt(object, "aiLevel");
    const auto aiColor = stoneColorFromName(requireString(object, "aiColor"));
    if (!aiColor) failUnknownValue("aiColor");
    record._aiColor = *aiColor;
    record._mainTimeSeconds = requireInt(object, "mainTimeSeconds");
    record._byoYomiSeconds = requireInt(object, "byoYomiSeconds");
    record._byoYomiPeriods = requireInt(object, "byoYomiPeriods");
    record._finished = requireBool(object, "finished");
    record._resultText = optionalString(object, "resultText");
    // The text is not parsed here, so a record with a malformed SGF still loads and the error
    // appears only in toGoGame.
    record._sgf = requireString(object, "sgf");
    record._blackName = optionalString(object, "blackName").value_or("Siyah");
    record._whiteName = optionalString(object, "whiteName").value_or("Beyaz");
    record._gameType = optionalString(object, "gameType").value_or("Go");
    record._simulSessionId = optionalString(object, "simulSessionId");
    record._simulBoardNo = optionalIntFromNumber(object, "simulBoardNo");
    record._tournamentPairingId = optionalString(object, "tournamentPairingId");
    record._computerEngine = readEngine(object);
    return record;
}

}  // namespace kestrin
