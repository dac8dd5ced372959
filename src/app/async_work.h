#pragma once

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrin {

// Numbers the requests of one kind that a screen makes, so that an answer to anything but the
// latest request (or one that arrives after `invalidate`) is recognised as stale and dropped.
class RequestSerial {
public:
    quint64 next() { return ++_latest; }
    bool isCurrent(quint64 request) const { return request == _latest; }
    // Makes every outstanding request stale, e.g. when the screen moves on.
    void invalidate() { ++_latest; }

private:
    quint64 _latest = 0;
};

// The text of an exception thrown by background work.
struct BackgroundError {
    QString message;
};

// Runs `work` on the global thread pool and hands its result to `onResult`, or the text of an
// exception it threw to `onError`, on `context`'s thread. `work` must own everything it uses
// (capture copies): it may outlive the screen. When `context` is destroyed before the work
// finishes, neither callback runs.
template <typename Work, typename OnResult, typename OnError>
void runInBackground(QObject* context, Work work, OnResult onResult, OnError onError) {
    using Result = std::invoke_result_t<Work>;
    using Value = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
    using Outcome = std::variant<Value, BackgroundError>;

    auto guarded = [work = std::move(work)]() mutable -> Outcome {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                return Value{};
            } else {
                return work();
            }
        } catch (const std::exception& e) {
            return BackgroundError{QString::fromUtf8(e.what())};
        }
    };

    auto* watcher = new QFutureWatcher<Outcome>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, onResult = std::move(onResult), onError = std::move(onError)]() mutable {
                         watcher->deleteLater();
                         Outcome outcome = watcher->result();
                         if (auto* error = std::get_if<BackgroundError>(&outcome)) {
                             onError(error->message);
                         } else if constexpr (std::is_void_v<Result>) {
                             onResult();
                         } else {
                             onResult(std::move(std::get<Value>(outcome)));
                         }
                     });
    watcher->setFuture(QtConcurrent::run(std::move(guarded)));
}

}  // namespace kestrin
