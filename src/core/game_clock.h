#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "stone.h"

namespace kestrin {

// The one-second periodic timer that drives a GameClock. The application implements it with
// a QTimer; tests fire it by hand.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    // Starts firing `onFire` every second, the first time one second from now; replaces any
    // earlier callback.
    virtual void start(std::function<void()> onFire) = 0;
    virtual void stop() = 0;
};

// One player's remaining time.
struct PlayerClockState {
    int mainTimeLeft = 0;
    int periodTimeLeft = 0;
    int periodsLeft = 0;
    bool inByoYomi = false;

    // "MM:SS", followed by " (BY p)" in byo-yomi.
    std::string display() const;
};

// Main time followed by Japanese byo-yomi for both players, counted in whole seconds.
class GameClock {
public:
    GameClock(int mainTimeSeconds, int byoYomiSeconds, int byoYomiPeriods,
              std::function<void()> onTick, std::function<void(StoneColor)> onTimeout,
              std::unique_ptr<ClockTimer> timer);
    ~GameClock();
    GameClock(const GameClock&) = delete;
    GameClock& operator=(const GameClock&) = delete;

    int mainTimeSeconds() const { return _mainTimeSeconds; }
    int byoYomiSeconds() const { return _byoYomiSeconds; }
    int byoYomiPeriods() const { return _byoYomiPeriods; }
    std::optional<StoneColor> activeColor() const { return _activeColor; }
    bool isRunning() const { return _running; }

    // Times `color` from now on; any running turn is cancelled first.
    void startTurn(StoneColor color);
    void stopTurn();
    // A move by `color`: a player in byo-yomi gets the full period back.
    void confirmMove(StoneColor color);
    const PlayerClockState& stateFor(StoneColor color) const;
    void dispose();

private:
    void _tick();
    PlayerClockState& _state(StoneColor color);

    int _mainTimeSeconds;
    int _byoYomiSeconds;
    int _byoYomiPeriods;
    std::function<void()> _onTick;
    std::function<void(StoneColor)> _onTimeout;
    std::unique_ptr<ClockTimer> _timer;
    bool _running = false;
    std::optional<StoneColor> _activeColor;
    std::array<PlayerClockState, 2> _states;  // black, white
};

}  // namespace kestrin
