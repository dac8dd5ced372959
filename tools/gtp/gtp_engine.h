#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <array>
#include <chrono>
#include <memory>

#include "ai/heuristic_ai.h"
#include "core/go_game.h"
#include "engine/strong_engine.h"
#include "engine/time_control.h"

namespace kestrin {

// How the strong engine plays behind the protocol.
struct StrongGtpSettings {
    // Thinking time per move until the controller announces a clock with time_settings.
    std::chrono::milliseconds moveTime{1000};
    int threads = 2;
    // Where a summary of each search goes (GTP controllers show standard error), or nowhere.
    std::ostream* searchLog = nullptr;
};

// The computer player behind the Go Text Protocol, version 2: one command line in, one
// response out. The controller decides when a game ends, so passes never end the game here,
// and either colour may move at any time. With `strong` settings the strong Monte-Carlo
// engine plays instead of the levels, and final_score / final_status_list judge dead stones.
class GtpEngine {
public:
    GtpEngine(int level, std::optional<std::uint64_t> seed,
              std::optional<StrongGtpSettings> strong = std::nullopt);

    // The full response to one input line ("=... \n\n" or "?... \n\n"); empty for a line
    // that holds no command (blank or comment).
    std::string handleLine(std::string_view line);
    bool quitRequested() const { return _quit; }

private:
    struct Reply {
        bool ok = true;
        std::string text;
    };
    using Args = std::vector<std::string>;
    using Handler = Reply (GtpEngine::*)(const Args&);
    struct Command {
        const char* name;
        Handler handler;
    };
    static const std::vector<Command>& _commands();

    Reply _protocolVersion(const Args&);
    Reply _name(const Args&);
    Reply _version(const Args&);
    Reply _knownCommand(const Args&);
    Reply _listCommands(const Args&);
    Reply _quitCommand(const Args&);
    Reply _boardsize(const Args&);
    Reply _clearBoard(const Args&);
    Reply _komiCommand(const Args&);
    Reply _play(const Args&);
    Reply _genmove(const Args&);
    Reply _undo(const Args&);
    Reply _showboard(const Args&);
    Reply _fixedHandicap(const Args&);
    Reply _finalScore(const Args&);
    Reply _loadsgf(const Args&);
    Reply _isLegal(const Args&);
    Reply _listStones(const Args&);
    Reply _capturesCommand(const Args&);
    Reply _printsgf(const Args&);
    Reply _level(const Args&);
    Reply _timeSettings(const Args&);
    Reply _timeLeft(const Args&);
    Reply _finalStatusList(const Args&);

    // The dead stones of the current position: judged by the strong engine's playouts, or
    // none with the levels (their count keeps every stone).
    const engine::OwnershipEstimate& _ownership();
    // The position with `color` to move (a second move of one colour drops the ko ban).
    GoGame _positionFor(StoneColor color) const;
    void _logSearch(const engine::EngineMove& move) const;

    // A new game of the current size, komi and handicap with the moves of `_history` replayed.
    void _rebuild();
    // Plays for `color` (a pass when `point` is absent) and records it. Throws
    // IllegalMoveException for a refused point; the game is then unchanged.
    void _apply(StoneColor color, std::optional<Point> point);
    static void _applyTo(GoGame& game, StoneColor color, std::optional<Point> point);
    std::string _vertex(Point p) const;
    std::optional<Point> _parseVertex(const std::string& text, bool& isPass) const;

    int _levelValue;
    std::optional<std::uint64_t> _seed;
    int _boardSize = 19;
    double _komi = 7.5;
    SetupPosition _setup;  // handicap or loaded position, before the first move
    std::vector<std::pair<StoneColor, std::optional<Point>>> _history;
    GoGame _game;
    bool _quit = false;
    std::unique_ptr<engine::StrongEngine> _strong;
    std::ostream* _searchLog = nullptr;
    std::array<engine::TimeControl, 2> _clocks;  // Black's, White's
    std::optional<std::pair<GoBoard, engine::OwnershipEstimate>> _ownershipCache;
};

}  // namespace kestrin
