/*
 * Repeats a stored callback every second through a QTimer until stopped; starting again replaces
 * the callback and restarts the second.
 */
#include "qt_clock_timer.h"

namespace kestrin {

QtClockTimer::QtClockTimer() {
    _timer.setInterval(1000);
    _timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
        if (_onFire) _onFire();
    });
}

void QtClockTimer::start(std::function<void()> onFire) {
    _onFire = std::move(onFire);
    _timer.start();
}

void QtClockTimer::stop() {
    _timer.stop();
}

}  // namespace kestrin
