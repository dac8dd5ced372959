#pragma once

#include <chrono>
#include <optional>

namespace kestrin::engine {

// The clock as a GTP controller announces it (time_settings, time_left) and the thinking
// time it allows for one move. Without announced settings every move gets the default.
class TimeControl {
public:
    using Duration = std::chrono::milliseconds;

    explicit TimeControl(Duration defaultMoveTime) : _defaultMoveTime(defaultMoveTime) {}

    // GTP time_settings: main time, then periods of `byoYomiSeconds` for `byoYomiStones`
    // moves. A period time with zero stones means no limit (the protocol's convention).
    void setSettings(double mainSeconds, double byoYomiSeconds, int byoYomiStones);
    // GTP time_left of the player the engine moves for: seconds left, and the moves still
    // due in the current period (0 while in main time).
    void setTimeLeft(double seconds, int stones);
    void setDefaultMoveTime(Duration time) { _defaultMoveTime = time; }

    // The time for the next move when about `emptyPoints` points are still empty.
    Duration budget(int emptyPoints) const;

private:
    struct Settings {
        double mainSeconds = 0;
        double byoYomiSeconds = 0;
        int byoYomiStones = 0;
    };
    Duration _defaultMoveTime;
    std::optional<Settings> _settings;
    std::optional<double> _secondsLeft;
    int _stonesLeft = 0;
};

}  // namespace kestrin::engine
