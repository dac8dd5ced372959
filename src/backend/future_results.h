#pragma once

#include <QFuture>
#include <QPromise>

#include <exception>
#include <utility>

namespace kestrin {

// A future that has already failed with `error` (Qt 6.4 has no makeExceptionalFuture).
template <typename T>
QFuture<T> failedFuture(std::exception_ptr error) {
    QPromise<T> promise;
    promise.start();
    promise.setException(std::move(error));
    promise.finish();
    return promise.future();
}

template <typename T, typename Error>
QFuture<T> failedFuture(const Error& error) {
    return failedFuture<T>(std::make_exception_ptr(error));
}

}  // namespace kestrin
