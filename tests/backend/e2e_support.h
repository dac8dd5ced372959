/*
 * Lets a test wait for a QFuture and look at how it ended without an exception escaping. The
 * settle overloads run the event loop until the future finishes or time runs out, then store the
 * value or the exception in an Outcome. The AWAIT macros build on settle: they fail the test with
 * the text from describe, or else unpack the value or the typed failure into a local variable.
 */
#pragma once

#include "backend/supabase/backend_error.h"
#include "backend/supabase/http_message.h"

#include <QFuture>
#include <QString>
#include <QTest>
#include <QUrl>

#include <exception>
#include <optional>
#include <typeinfo>

// How a future ended: its value, its failure, or not at all within the time allowed.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;

    // Rethrows the stored exception to test its type, so a class derived from Error matches as
    // well. Without an error, or with one of another type, the result is empty.
    template <typename Error>
    std::optional<Error> errorAs() const {
        if (!error) {
            return std::nullopt;
        }
        try {
            std::rethrow_exception(error);
        } catch (const Error& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }

    QString describe() const {
        if (!finished) {
            return QStringLiteral("did not finish in time");
        }
        if (value) {
            return QStringLiteral("succeeded");
        }
        // Reached only by a finished future that left neither a value nor an exception.
        if (!error) {
            return QStringLiteral("was cancelled without a result");
        }
        try {
            std::rethrow_exception(error);
        } catch (const kestrin::supabase::BackendError& e) {
            return QStringLiteral("failed with %1 (HTTP %2, code %3): %4")
                .arg(QString::fromLatin1(typeid(e).name()))
                .arg(e.httpStatus())
                .arg(e.code(), e.message());
        } catch (const std::exception& e) {
            return QStringLiteral("failed: %1").arg(QString::fromUtf8(e.what()));
        }
        return QStringLiteral("failed with an unknown exception");
    }
};

// The network replies need a running event loop, which qWaitFor keeps turning; blocking in
// waitForFinished from the start would stall them.
template <typename T>
Outcome<T> settle(QFuture<T> future, int timeoutMs = 20'000) {
    Outcome<T> outcome;
    outcome.finished = QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
    if (!outcome.finished) {
        return outcome;
    }
    try {
        // The future has finished, so this does not block; it rethrows a stored exception.
        future.waitForFinished();
        // A cancelled future can finish without a result, and result() must not be called then.
        if (future.resultCount() > 0) {
            outcome.value = future.result();
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

// A void future has no result to count, so true stands for finishing without an exception.
inline Outcome<bool> settle(QFuture<void> future, int timeoutMs = 20'000) {
    Outcome<bool> outcome;
    outcome.finished = QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
    if (!outcome.finished) {
        return outcome;
    }
    try {
        future.waitForFinished();
        outcome.value = true;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

// `auto name = <value of future>`, failing the test when the future fails.
#define AWAIT(name, future)                                                         \
    auto name##Outcome = settle(future);                                            \
    QVERIFY2(name##Outcome.value.has_value(), qPrintable(name##Outcome.describe())); \
    auto name = *name##Outcome.value

// `auto name = <failure of future as Type>`, failing the test unless it fails that way.
#define AWAIT_FAILURE(Type, name, future)                                                    \
    auto name##Outcome = settle(future);                                                     \
    QVERIFY2(name##Outcome.errorAs<Type>().has_value(),                             \
             qPrintable(QStringLiteral("expected " #Type ", but it ") + name##Outcome.describe())); \
    const Type name = *name##Outcome.errorAs<Type>()
