#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QSettings>
#include <QString>

#include "core/game_clock.h"
#include "core/go_game.h"
#include "engines/computer_move.h"
#include "storage/game_record.h"

namespace kestrin {

// How long a computer opponent may think about one move: its time per move and, in a timed
// game, what its clock still holds.
struct ThinkingTime {
    int moveSeconds = 5;
    struct Clock {
        int mainTimeSeconds = 0;
        int byoYomiSeconds = 0;
        int byoYomiPeriods = 0;
        PlayerClockState left;
    };
    std::optional<Clock> clock;

    // The time per move, shortened so that the clock does not run out.
    std::chrono::milliseconds budget(int emptyPoints) const;
};

// A computer opponent of the local game screen: one of the nine levels, the strong engine or
// an external GTP engine. It thinks off the interface thread (or in its own process) and
// answers each request exactly once, with `moveChosen` or `failed`, unless it is destroyed
// first. The caller numbers its requests and drops answers it no longer waits for.
class ComputerPlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Who is thinking, for the status line: "Yapay zeka" for the levels, else the engine's name.
    virtual QString name() const = 0;
    // Thinks about the move of `color` in `game`; `color` is the player to move.
    virtual void requestMove(quint64 request, const GoGame& game, StoneColor color, const ThinkingTime& time) = 0;

signals:
    void moveChosen(quint64 request, kestrin::ComputerMove move);
    void failed(quint64 request, const QString& message);
};

// The opponent a record names: its engine (an external one looked up by name in
// `settings`), or its level.
std::unique_ptr<ComputerPlayer> createComputerPlayer(const GameRecord& record, QSettings& settings);
std::unique_ptr<ComputerPlayer> createLevelPlayer(int level);
std::unique_ptr<ComputerPlayer> createStrongPlayer();

}  // namespace kestrin
