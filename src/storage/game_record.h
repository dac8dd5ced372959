#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/game_format.h"
#include "core/go_game.h"
#include "core/opponent_type.h"
#include "core/stone.h"
#include "local_time.h"

namespace kestrin {

// A computer opponent beyond the nine levels: the built-in strong engine or an external GTP
// engine named as in the settings, with the thinking time per move it was given.
struct ComputerEngineChoice {
    enum class Kind { strong, external };
    Kind kind = Kind::strong;
    std::string name;
    int moveSeconds = 5;

    friend bool operator==(const ComputerEngineChoice&, const ComputerEngineChoice&) = default;
};

// How a local game is set up when it starts (see GameRecord::startNew).
struct NewGameSettings {
    StoneColor aiColor = StoneColor::white;
    int aiLevel = 1;
    int boardSize = 19;
    int byoYomiPeriods = 0;
    int byoYomiSeconds = 0;
    std::vector<Point> handicap;
    double komi = 6.5;
    int mainTimeSeconds = 0;
    OpponentType opponent = OpponentType::humanVsHuman;
    std::optional<std::string> tournamentPairingId;
    std::string playerName;
    // The rank label of `aiLevel` ("20 kyu", …), supplied by the caller so that storage
    // does not depend on the computer player.
    std::string aiRankLabel;
    GameFormat format = GameFormat::standard;
    std::optional<std::string> simulSessionId;
    std::optional<int> simulBoardNo;
    // Against the computer: the engine that plays instead of level `aiLevel`, which is then
    // only kept as the level to fall back to. Its name is the computer's name in the record.
    std::optional<ComputerEngineChoice> computerEngine;
};

// What is remembered of one local game. Immutable: changes make a new record.
class GameRecord {
public:
    static GameRecord startNew(const NewGameSettings& settings);
    // A record for an SGF file loaded into `game`; `sgf` is the file's text as read.
    static GameRecord imported(const GoGame& game, std::string sgf);
    // Throws RecordFormatException for a missing required key or a wrong type; never
    // returns a partly read record.
    static GameRecord fromJson(const nlohmann::ordered_json& json);

    // Same id, creation time and settings; updated now. A resultText of none keeps the
    // old one.
    GameRecord copyWith(bool finished, std::optional<std::string> resultText, std::string sgf) const;
    // The game rebuilt from its SGF. Throws SgfParseException.
    GoGame toGoGame() const;
    // All keys in their fixed order; "computerEngine" last, null for the nine levels.
    nlohmann::ordered_json toJson() const;

    const std::string& id() const { return _id; }
    Timestamp createdAt() const { return _createdAt; }
    Timestamp updatedAt() const { return _updatedAt; }
    int boardSize() const { return _boardSize; }
    double komi() const { return _komi; }
    const std::vector<Point>& handicapStones() const { return _handicapStones; }
    OpponentType opponent() const { return _opponent; }
    int aiLevel() const { return _aiLevel; }
    StoneColor aiColor() const { return _aiColor; }
    int mainTimeSeconds() const { return _mainTimeSeconds; }
    int byoYomiSeconds() const { return _byoYomiSeconds; }
    int byoYomiPeriods() const { return _byoYomiPeriods; }
    bool finished() const { return _finished; }
    const std::optional<std::string>& resultText() const { return _resultText; }
    const std::string& sgf() const { return _sgf; }
    const std::string& blackName() const { return _blackName; }
    const std::string& whiteName() const { return _whiteName; }
    const std::string& gameType() const { return _gameType; }
    const std::optional<std::string>& simulSessionId() const { return _simulSessionId; }
    std::optional<int> simulBoardNo() const { return _simulBoardNo; }
    const std::optional<std::string>& tournamentPairingId() const { return _tournamentPairingId; }
    const std::optional<ComputerEngineChoice>& computerEngine() const { return _computerEngine; }
    // The same game continued against level `aiLevel` instead of its engine, named so.
    GameRecord withLevelOpponent(const std::string& rankLabel) const;
    // The format named by gameType; standard for any other name (such as "Go").
    GameFormat format() const;

    // Ids name the record's file, so only these are accepted: 1 to 128 ASCII letters,
    // digits, "-" and "_".
    static bool isSafeId(std::string_view id);

    friend bool operator==(const GameRecord&, const GameRecord&) = default;

private:
    GameRecord() = default;
    static std::string _generateId();

    std::string _id;
    Timestamp _createdAt;
    Timestamp _updatedAt;
    int _boardSize = 19;
    double _komi = 6.5;
    std::vector<Point> _handicapStones;
    OpponentType _opponent = OpponentType::humanVsHuman;
    int _aiLevel = 1;
    StoneColor _aiColor = StoneColor::white;
    int _mainTimeSeconds = 0;
    int _byoYomiSeconds = 0;
    int _byoYomiPeriods = 0;
    bool _finished = false;
    std::optional<std::string> _resultText;
    std::string _sgf;
    std::string _blackName;
    std::string _whiteName;
    std::string _gameType;
    std::optional<std::string> _simulSessionId;
    std::optional<int> _simulBoardNo;
    std::optional<std::string> _tournamentPairingId;
    std::optional<ComputerEngineChoice> _computerEngine;
};

}  // namespace kestrin
