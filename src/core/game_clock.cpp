/*
 * Counts down one player's time, a second per timer tick. startTurn picks the player and starts
 * the timer; _tick then takes from main time first and from the byo-yomi periods after it. Running
 * out stops the timer and reports the timeout. The active player changes only through startTurn.
 */
#include "game_clock.h"

#include <cstdio>
#include <stdexcept>

namespace kestrin {

std::string PlayerClockState::display() const {
    const int seconds = inByoYomi ? periodTimeLeft : mainTimeLeft;
    char buffer[48];
    // Minutes are not split into hours: 3700 seconds reads 61:40.
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", seconds / 60, seconds % 60);
    std::string text = buffer;
    if (inByoYomi) text += " (BY " + std::to_string(periodsLeft) + ")";
    return text;
}

GameClock::GameClock(int mainTimeSeconds, int byoYomiSeconds, int byoYomiPeriods,
                     std::function<void()> onTick, std::function<void(StoneColor)> onTimeout,
                     std::unique_ptr<ClockTimer> timer)
    : _mainTimeSeconds(mainTimeSeconds),
      _byoYomiSeconds(byoYomiSeconds),
      _byoYomiPeriods(byoYomiPeriods),
      _onTick(std::move(onTick)),
      _onTimeout(std::move(onTimeout)),
      _timer(std::move(timer)) {
    const PlayerClockState initial{mainTimeSeconds, byoYomiSeconds, byoYomiPeriods, mainTimeSeconds < 1};
    _states = {initial, initial};
}

GameClock::~GameClock() { dispose(); }

PlayerClockState& GameClock::_state(StoneColor color) {
    if (color == StoneColor::empty) throw std::invalid_argument("clock state of empty");
    return _states[color == StoneColor::black ? 0 : 1];
}

const PlayerClockState& GameClock::stateFor(StoneColor color) const {
    return const_cast<GameClock*>(this)->_state(color);
}

void GameClock::startTurn(StoneColor color) {
    _activeColor = color;
    stopTurn();
    _running = true;
    _timer->start([this] { _tick(); });
}

void GameClock::stopTurn() {
    _timer->stop();
    // _activeColor is kept, so activeColor() still names the last timed player after a stop.
    _running = false;
}

void GameClock::dispose() { stopTurn(); }

void GameClock::confirmMove(StoneColor color) {
    PlayerClockState& state = _state(color);
    // Periods already used stay lost; only the current one is refilled.
    if (state.inByoYomi) state.periodTimeLeft = _byoYomiSeconds;
}

void GameClock::_tick() {
    if (!_activeColor) return;
    const StoneColor active = *_activeColor;
    PlayerClockState& state = _state(active);
    if (state.inByoYomi) {
        if (--state.periodTimeLeft > 0) return _onTick();
        // With 3 periods of 30 seconds and no move, time runs out on the 90th tick after byo-yomi
        // begins.
        if (--state.periodsLeft > 0) {
            state.periodTimeLeft = _byoYomiSeconds;
            return _onTick();
        }
    } else {
        if (--state.mainTimeLeft > 0) return _onTick();
        state.mainTimeLeft = 0;
        if (_byoYomiPeriods > 0) {
            state.inByoYomi = true;
            state.periodTimeLeft = _byoYomiSeconds;
            return _onTick();
        }
    }
    // Stopping comes first, so isRunning() is already false in both callbacks and a turn started
    // from _onTimeout is not cancelled here.
    stopTurn();
    _onTimeout(active);
    _onTick();
}

}  // namespace kestrin
