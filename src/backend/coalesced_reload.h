#pragma once

#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>
#include <utility>

namespace kestrin {

// Reloads asked for faster than they finish: at most one read in flight and one waiting. A read
// that finishes while a newer one waits is dropped, so only the newest read is handed on and an
// older answer can never overwrite a newer one. A failed read hands on nothing. Answers come on
// the thread that made this object; an answer arriving after it was destroyed is dropped.
template <typename T>
class CoalescedReload {
public:
    CoalescedReload(std::function<QFuture<T>()> load, std::function<void(T)> deliver)
        : _load(std::move(load)), _deliver(std::move(deliver)) {}

    void request() {
        if (_inFlight) {
            _pending = true;
            return;
        }
        _start();
    }

    bool inFlight() const { return _inFlight; }

private:
    void _start() {
        _inFlight = true;
        _load()
            .then(&_guard, [this](T value) { return std::optional<T>(std::move(value)); })
            .onFailed(&_guard, [] { return std::optional<T>(); })
            .then(&_guard, [this](std::optional<T> value) { _finish(std::move(value)); });
    }

    void _finish(std::optional<T> value) {
        _inFlight = false;
        if (_pending) {
            _pending = false;
            _start();
            return;
        }
        if (value) _deliver(std::move(*value));
    }

    QObject _guard;  // the context of the continuations, gone with this object
    std::function<QFuture<T>()> _load;
    std::function<void(T)> _deliver;
    bool _inFlight = false;
    bool _pending = false;
};

}  // namespace kestrin
