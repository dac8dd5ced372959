#include "engine/time_control.h"

#include <algorithm>

namespace kestrin::engine {
namespace {

// Kept back from every budget for the replies' transport and the controller's bookkeeping.
constexpr double kSafetySeconds = 0.3;
constexpr double kMinimumSeconds = 0.05;

TimeControl::Duration toDuration(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(std::max(seconds, kMinimumSeconds) * 1000));
}

}  // namespace

void TimeControl::setSettings(double mainSeconds, double byoYomiSeconds, int byoYomiStones) {
    _settings = Settings{std::max(0.0, mainSeconds), std::max(0.0, byoYomiSeconds),
                         std::max(0, byoYomiStones)};
    _secondsLeft.reset();
    _stonesLeft = 0;
}

void TimeControl::setTimeLeft(double seconds, int stones) {
    _secondsLeft = std::max(0.0, seconds);
    _stonesLeft = std::max(0, stones);
}

TimeControl::Duration TimeControl::budget(int emptyPoints) const {
    if (!_settings) return _defaultMoveTime;
    const Settings& s = *_settings;
    const bool unlimited = s.byoYomiSeconds > 0 && s.byoYomiStones == 0;
    if (unlimited || (s.mainSeconds <= 0 && s.byoYomiSeconds <= 0)) return _defaultMoveTime;

    const double left = _secondsLeft.value_or(s.mainSeconds > 0 ? s.mainSeconds : s.byoYomiSeconds);
    const int stones = _secondsLeft ? _stonesLeft : (s.mainSeconds > 0 ? 0 : s.byoYomiStones);
    if (stones > 0) {
        // In a byo-yomi period: share it evenly over the moves it must cover.
        return toDuration(left / stones - kSafetySeconds);
    }
    // Main time: spread it over the moves this side is still likely to play, then lean on
    // byo-yomi, whose first period is a steady allowance on top.
    const double movesLeft = std::max(12.0, emptyPoints / 3.0);
    if (s.byoYomiSeconds > 0 && s.byoYomiStones > 0) {
        const double perPeriodMove = s.byoYomiSeconds / s.byoYomiStones;
        return toDuration(left / movesLeft + 0.8 * perPeriodMove - kSafetySeconds);
    }
    return toDuration(left / movesLeft - kSafetySeconds);
}

}  // namespace kestrin::engine
