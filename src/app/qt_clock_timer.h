#pragma once

#include <functional>

#include <QTimer>

#include "core/game_clock.h"

namespace kestrin {

// The game clock's one-second period on the interface thread's event loop.
class QtClockTimer : public ClockTimer {
public:
    QtClockTimer();
    void start(std::function<void()> onFire) override;
    void stop() override;
    bool isActive() const { return _timer.isActive(); }

private:
    QTimer _timer;
    std::function<void()> _onFire;
};

}  // namespace kestrin
