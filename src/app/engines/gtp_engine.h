#pragma once

#include <deque>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include "engines/external_engine.h"
#include "engines/gtp_protocol.h"

namespace kestrin {

// One external GTP engine running as a child process: commands go to its standard input one
// line each, replies are matched to them in order. The program is started directly with its
// argument list, never through a shell.
//
// Every failure — the program does not start, it exits or crashes, it stops answering, or it
// writes what is not GTP — is reported once through `failed` with a Turkish sentence; the
// engine is then stopped and the replies still awaited are never delivered.
class GtpEngine : public QObject {
    Q_OBJECT

public:
    using ReplyHandler = std::function<void(const gtp::Reply&)>;

    // How long a command may go unanswered before the engine counts as hung; genmove gets
    // its own limit from the caller.
    static constexpr int kReplyTimeoutMs = 60000;

    explicit GtpEngine(ExternalEngineConfig config, QObject* parent = nullptr);
    // Asks the engine to quit and kills it if it has not done so shortly after.
    ~GtpEngine() override;

    const ExternalEngineConfig& config() const { return _config; }
    bool hasFailed() const { return _failed; }

    // Starts the program (once); commands sent before it has started wait for it.
    void start();
    // Queues `command` (one line, without its newline); `onReply` receives its reply.
    void send(const QString& command, ReplyHandler onReply, int timeoutMs = kReplyTimeoutMs);

signals:
    void failed(const QString& message);

private:
    struct Pending {
        ReplyHandler onReply;
        int timeoutMs;
    };
    void _onReadyRead();
    void _onProcessError(QProcess::ProcessError error);
    void _onFinished(int exitCode, QProcess::ExitStatus status);
    void _armTimeout();
    void _readErrorOutput();
    void _fail(const QString& reason);
    QString _withEngineOutput(const QString& sentence) const;

    ExternalEngineConfig _config;
    QProcess* _process;
    QTimer _timeout;
    std::string _buffer;
    QByteArray _lastErrorLine;
    std::deque<Pending> _pending;
    bool _failed = false;
};

}  // namespace kestrin
