/*
 * Implements two computer opponents behind one request-and-answer interface and chooses the
 * opponent for a game record. Both players copy the game into a background task, whose result
 * returns as moveChosen or failed with the caller's request number. The level player builds a new
 * AI for each request, while the strong player shares one locked engine among its requests.
 * ThinkingTime turns the game clock into the strong player's search time.
 */
#include "engines/computer_player.h"

#include <algorithm>
#include <mutex>

#include "ai/heuristic_ai.h"
#include "async_work.h"
#include "engine/strong_engine.h"
#include "engine/time_control.h"
#include "engines/external_engine.h"
#include "engines/gtp_computer_player.h"

namespace kestrin {
namespace {

// The clock counts whole seconds: the engine leaves one of them unused in byo-yomi.
constexpr int kClockSlackSeconds = 1;

class LevelPlayer final : public ComputerPlayer {
public:
    explicit LevelPlayer(int level) : _level(level) {}

    QString name() const override { return QStringLiteral("Yapay zeka"); }

    void requestMove(quint64 request, const GoGame& game, StoneColor color, const ThinkingTime&) override {
        runInBackground(
            this, [game, color, level = _level] { return HeuristicAi(level).chooseMove(game, color); },
            [this, request](const AiMove& move) {
                // The coordinates are optionals, read only after isPass has ruled out a pass.
                emit moveChosen(request, move.isPass() ? ComputerMove{ComputerMove::Kind::pass, {}}
                                                       : ComputerMove{ComputerMove::Kind::play, {*move.x, *move.y}});
            },
            [this, request](const QString& error) { emit failed(request, error); });
    }

private:
    int _level;
};

// The strong engine keeps its search tree from move to move, so one engine serves the whole
// game. It is shared with the worker, which may still be searching after the screen closed.
class StrongPlayer final : public ComputerPlayer {
public:
    QString name() const override { return ExternalEngineStore::kStrongEngineName; }

    void requestMove(quint64 request, const GoGame& game, StoneColor color, const ThinkingTime& time) override {
        int emptyPoints = 0;
        for (int i = 0; i < game.board().totalPoints(); ++i) emptyPoints += game.board().atIndex(i) == StoneColor::empty;
        const auto budget = time.budget(emptyPoints);
        runInBackground(
            this,
            [engine = _engine, game, color, budget] {
                // Holds back a second request's search while an earlier one still runs, since both
                // would use the same search tree.
                const std::lock_guard lock(engine->lock);
                const engine::EngineMove move = engine->engine.chooseMove(game, color, budget);
                switch (move.decision) {
                case engine::EngineDecision::play: return ComputerMove{ComputerMove::Kind::play, move.point};
                case engine::EngineDecision::resign: return ComputerMove{ComputerMove::Kind::resign, {}};
                default: return ComputerMove{ComputerMove::Kind::pass, {}};
                }
            },
            [this, request](const ComputerMove& move) { emit moveChosen(request, move); },
            [this, request](const QString& error) { emit failed(request, error); });
    }

private:
    struct Shared {
        std::mutex lock;
        engine::StrongEngine engine;
    };
    std::shared_ptr<Shared> _engine = std::make_shared<Shared>();
};

}  // namespace

// Without a clock this is moveSeconds, at least one second. With one, the time control may shorten
// it but never lengthen it: at 5 seconds per move, a control budget of 8000 ms still gives 5000,
// and one of 2000 gives 2000.
std::chrono::milliseconds ThinkingTime::budget(int emptyPoints) const {
    const std::chrono::milliseconds perMove(std::max(1, moveSeconds) * 1000);
    if (!clock) return perMove;
    engine::TimeControl control(perMove);
    // Three byo-yomi periods are passed as 1, the same as a single one, so the budget does not
    // count on the spare periods.
    control.setSettings(clock->mainTimeSeconds, clock->byoYomiSeconds, clock->byoYomiPeriods > 0 ? 1 : 0);
    if (clock->left.inByoYomi) {
        // With 10 seconds left in the period, 9 are passed on; with 0 left, max keeps the value
        // from going negative.
        control.setTimeLeft(std::max(0, clock->left.periodTimeLeft - kClockSlackSeconds), 1);
    } else {
        control.setTimeLeft(std::max(0, clock->left.mainTimeLeft - kClockSlackSeconds), 0);
    }
    return std::min(perMove, control.budget(emptyPoints));
}

std::unique_ptr<ComputerPlayer> createLevelPlayer(int level) {
    return std::make_unique<LevelPlayer>(level);
}

std::unique_ptr<ComputerPlayer> createStrongPlayer() {
    return std::make_unique<StrongPlayer>();
}

std::unique_ptr<ComputerPlayer> createComputerPlayer(const GameRecord& record, QSettings& settings) {
    const auto& engine = record.computerEngine();
    // A record without an engine falls back on its level.
    if (!engine) return createLevelPlayer(record.aiLevel());
    if (engine->kind == ComputerEngineChoice::Kind::strong) return createStrongPlayer();
    const QString name = QString::fromStdString(engine->name);
    // An engine removed from the settings since keeps its name; starting it then fails
    // with a message that says so.
    return std::make_unique<GtpComputerPlayer>(
        ExternalEngineStore::find(settings, name).value_or(ExternalEngineConfig{name, {}, {}, false}));
}

}  // namespace kestrin
