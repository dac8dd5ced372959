/*
 * Runs one GTP engine as a child process and pairs what it prints with the commands sent to it.
 * Each command is written to standard input and its handler queued; output gathers in a buffer
 * until a whole reply can be taken, which then goes to the oldest handler. One timer watches only
 * that oldest command. Every kind of trouble ends in a single failure routine, which sets a flag,
 * drops the queue, kills a process that still runs and emits the signal, after which no further
 * command is accepted.
 */
#include "engines/gtp_engine.h"

namespace kestrin {
namespace {

// An engine that writes this much without completing a reply is not speaking GTP.
constexpr std::size_t kMaxReplyBytes = 1 << 20;
constexpr int kMaxErrorLineBytes = 300;
constexpr int kQuitGraceMs = 2000;

}  // namespace

GtpEngine::GtpEngine(ExternalEngineConfig config, QObject* parent)
    : QObject(parent), _config(std::move(config)), _process(new QProcess(this)) {
    _process->setProgram(ExternalEngineStore::resolveProgram(_config.program));
    _process->setArguments(_config.arguments);
    _timeout.setSingleShot(true);
    connect(&_timeout, &QTimer::timeout, this,
            [this] { _fail(QStringLiteral("%1 yanıt vermiyor.").arg(_config.name)); });
    connect(_process, &QProcess::readyReadStandardOutput, this, &GtpEngine::_onReadyRead);
    connect(_process, &QProcess::readyReadStandardError, this, &GtpEngine::_readErrorOutput);
    connect(_process, &QProcess::errorOccurred, this, &GtpEngine::_onProcessError);
    connect(_process, &QProcess::finished, this, &GtpEngine::_onFinished);
}

GtpEngine::~GtpEngine() {
    _failed = true;  // nothing is reported any more
    _pending.clear();
    if (_process->state() == QProcess::NotRunning) return;
    disconnect(_process, nullptr, this, nullptr);
    _process->write("quit\n");
    _process->closeWriteChannel();
    // The process outlives this object briefly to quit on its own; then it is killed.
    QProcess* process = _process;
    // As a child of this object the process would be deleted, and so killed, by the QObject
    // destructor before it could act on quit.
    process->setParent(nullptr);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // The process is the timer's context, so the kill is dropped if it has finished and been
    // deleted within the two seconds.
    QTimer::singleShot(kQuitGraceMs, process, [process] { process->kill(); });
}

void GtpEngine::start() {
    if (_failed || _process->state() != QProcess::NotRunning) return;
    if (_config.program.trimmed().isEmpty()) {
        _fail(QStringLiteral("%1 adında bir motor ayarlarda bulunamadı.").arg(_config.name));
        return;
    }
    if (_process->program().isEmpty()) {
        _fail(QStringLiteral("%1 başlatılamadı: program bulunamadı (%2).").arg(_config.name, _config.program));
        return;
    }
    _process->start(QIODevice::ReadWrite);
}

void GtpEngine::send(const QString& command, ReplyHandler onReply, int timeoutMs) {
    if (_failed) return;
    start();
    if (_failed) return;
    QByteArray line = command.toUtf8();
    // A newline inside the command would make the engine answer twice for one queue entry,
    // shifting every later reply to the wrong handler.
    line.replace('\n', ' ');
    line.append('\n');
    _process->write(line);
    _pending.push_back({std::move(onReply), timeoutMs});
    // Later commands do not touch the running timer; each gets its full limit once it reaches the
    // front.
    if (_pending.size() == 1) _armTimeout();
}

void GtpEngine::_armTimeout() {
    if (_pending.empty()) {
        _timeout.stop();
    } else {
        _timeout.start(_pending.front().timeoutMs);
    }
}

void GtpEngine::_onReadyRead() {
    QByteArray bytes = _process->readAllStandardOutput();
    // takeReply looks for two adjacent newlines, which "\r\n\r\n" does not contain.
    bytes.replace("\r", "");
    _buffer.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    while (!_failed) {
        std::optional<gtp::Reply> reply = gtp::takeReply(_buffer);
        if (!reply) break;
        if (_pending.empty()) {
            _fail(QStringLiteral("%1 sorulmamış bir yanıt gönderdi.").arg(_config.name));
            return;
        }
        ReplyHandler handler = std::move(_pending.front().onReply);
        // Removed before the handler runs, because the handler may send again: with an empty queue
        // that new command becomes the front and arms its own limit.
        _pending.pop_front();
        _armTimeout();
        handler(*reply);
    }
    if (!_failed && _buffer.size() > kMaxReplyBytes) {
        _fail(QStringLiteral("%1 anlaşılmaz yanıtlar veriyor.").arg(_config.name));
    }
}

void GtpEngine::_onProcessError(QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
        _fail(QStringLiteral("%1 başlatılamadı: %2").arg(_config.name, _process->errorString()));
    } else if (error == QProcess::Crashed) {
        _fail(QStringLiteral("%1 çöktü.").arg(_config.name));
    } else if (error == QProcess::WriteError) {
        _fail(QStringLiteral("%1 komutları almıyor.").arg(_config.name));
    }
}

void GtpEngine::_onFinished(int exitCode, QProcess::ExitStatus status) {
    if (status == QProcess::CrashExit) {
        _fail(QStringLiteral("%1 çöktü.").arg(_config.name));
    } else {
        _fail(QStringLiteral("%1 beklenmedik biçimde kapandı (çıkış kodu %2).").arg(_config.name).arg(exitCode));
    }
}

void GtpEngine::_readErrorOutput() {
    if (!_process->isOpen()) return;
    // Only the last line is kept: it usually says why an engine gave up (a missing network
    // file, an unknown option).
    const QList<QByteArray> lines = _process->readAllStandardError().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.trimmed().isEmpty()) _lastErrorLine = line.trimmed().left(kMaxErrorLineBytes);
    }
}

QString GtpEngine::_withEngineOutput(const QString& sentence) const {
    if (_lastErrorLine.isEmpty()) return sentence;
    return sentence + QStringLiteral(" Motorun son iletisi: ") + QString::fromUtf8(_lastErrorLine);
}

void GtpEngine::_fail(const QString& reason) {
    if (_failed) return;
    // Set before the rest, so a second report of the same trouble, such as a crash followed by
    // finished, returns at once.
    _failed = true;
    _timeout.stop();
    _pending.clear();
    // Read before the process is killed, so the message can carry the engine's own last words.
    _readErrorOutput();
    const QString message = _withEngineOutput(reason);
    if (_process->state() != QProcess::NotRunning) {
        disconnect(_process, nullptr, this, nullptr);
        _process->kill();
    }
    emit failed(message);
}

}  // namespace kestrin
