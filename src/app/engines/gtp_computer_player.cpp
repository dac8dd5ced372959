/*
 * Plays through an external GTP process by bringing its board up to the game and then asking for a
 * move with genmove. requestMove starts the engine if needed, compares the game with _board, the
 * record of what the engine was sent, and sends the difference. Replies arrive later through
 * _sendRequired, which drops those of an older batch. A refused required command or an unusable
 * move clears _board and goes through _fail, so the next request sets the position up anew.
 */
#include "engines/gtp_computer_player.h"

#include <algorithm>

namespace kestrin {
namespace {

constexpr int kMaxQuotedReply = 40;

QString colorWord(StoneColor color) {
    return color == StoneColor::black ? QStringLiteral("b") : QStringLiteral("w");
}

QString vertex(Point point, int boardSize) {
    return QString::fromStdString(gtp::vertexText(point, boardSize));
}

}  // namespace

GtpComputerPlayer::GtpComputerPlayer(ExternalEngineConfig config, QObject* parent)
    : ComputerPlayer(parent), _config(std::move(config)) {}

// Keeps an engine that has not failed, so its board can be extended move by move. A replacement
// process knows nothing of the game, so _board is cleared with the old one.
void GtpComputerPlayer::_startEngine() {
    if (_engine && !_engine->hasFailed()) return;
    if (_engine) _engine->deleteLater();
    _board.reset();
    _engine = new GtpEngine(_config, this);
    connect(_engine, &GtpEngine::failed, this, [this](const QString& message) {
        _board.reset();
        _fail(message);
    });
    _engine->start();
}

// Does nothing when no request is waiting, which keeps a request from being answered twice. The
// new batch number silences replies still to come for the failed one, and _request is cleared
// before the signal so that a slot may ask again at once.
void GtpComputerPlayer::_fail(const QString& message) {
    if (!_request) return;
    const quint64 request = *_request;
    _request.reset();
    ++_batch;
    emit failed(request, message);
}

void GtpComputerPlayer::_sendRequired(const QString& command, quint64 batch, int timeoutMs,
                                      std::function<void(const std::string&)> onSuccess) {
    _engine->send(
        command,
        [this, command, batch, onSuccess = std::move(onSuccess)](const gtp::Reply& reply) {
            if (batch != _batch) return;
            if (!reply.success) {
                _board.reset();
                _fail(QStringLiteral("%1 \"%2\" komutunu kabul etmedi: %3")
                          .arg(_config.name, command, QString::fromStdString(reply.text).left(kMaxQuotedReply)));
                return;
            }
            if (onSuccess) onSuccess(reply.text);
        },
        timeoutMs);
}

void GtpComputerPlayer::requestMove(quint64 request, const GoGame& game, StoneColor color, const ThinkingTime& time) {
    _request = request;
    const quint64 batch = ++_batch;
    _startEngine();
    if (_request != request) return;  // the engine could not even be started

    const int size = game.boardSize();
    std::vector<PlayedMove> moves;
    moves.reserve(game.moves().size());
    for (const MoveRecord& m : game.moves()) {
        moves.push_back({m.color, m.isPass() ? std::nullopt : std::optional(Point{*m.x, *m.y})});
    }

    const bool sameSetup = _board && _board->boardSize == size && _board->komi == game.komi() &&
                           _board->handicap == game.handicap();
    std::size_t kept = 0;
    if (sameSetup) {
        const auto [ours, theirs] = std::mismatch(moves.begin(), moves.end(), _board->moves.begin(), _board->moves.end());
        // Moves are kept only if the engine's whole list is the start of the game's. With 10 sent
        // and 11 played, kept is 10 and one play follows; after an undo to 8 the game's list ends
        // first and kept is 0, so the board is cleared and all 8 are replayed.
        kept = theirs == _board->moves.end() ? static_cast<std::size_t>(ours - moves.begin()) : 0;
    }
    if (!sameSetup) {
        _sendRequired(QStringLiteral("boardsize %1").arg(size), batch);
        _sendRequired(QStringLiteral("komi %1").arg(game.komi()), batch);
    }
    if (!sameSetup || kept == 0) {
        _sendRequired(QStringLiteral("clear_board"), batch);
        // GTP's set_free_handicap takes at least two points, so a single handicap stone is sent as
        // an ordinary black play.
        if (game.handicap().size() >= 2) {
            QStringList points;
            for (const Point& p : game.handicap()) points.append(vertex(p, size));
            _sendRequired(QStringLiteral("set_free_handicap ") + points.join(QLatin1Char(' ')), batch);
        } else if (game.handicap().size() == 1) {
            _sendRequired(QStringLiteral("play b ") + vertex(game.handicap().front(), size), batch);
        }
        kept = 0;
    }
    for (std::size_t i = kept; i < moves.size(); ++i) {
        const PlayedMove& m = moves[i];
        _sendRequired(QStringLiteral("play %1 %2").arg(colorWord(m.color), m.point ? vertex(*m.point, size)
                                                                                   : QStringLiteral("pass")),
                      batch);
    }

    // Engines that manage their time are told the clock; the others ignore these commands.
    const QString timeSettings =
        time.clock ? QStringLiteral("time_settings %1 %2 %3")
                         .arg(time.clock->mainTimeSeconds)
                         .arg(time.clock->byoYomiSeconds)
                         .arg(time.clock->byoYomiPeriods > 0 ? 1 : 0)
                   : QStringLiteral("time_settings 0 %1 1").arg(time.moveSeconds);
    // With no clock and 5 seconds per move the text is "time_settings 0 5 1": no main time, then 5
    // seconds for one stone. It is sent again only when it or the setup changes.
    const bool timeKnown = sameSetup && _board->timeSettings == timeSettings;
    if (!timeKnown) _engine->send(timeSettings, [](const gtp::Reply&) {});
    if (time.clock) {
        const PlayerClockState& left = time.clock->left;
        _engine->send(QStringLiteral("time_left %1 %2 %3")
                          .arg(colorWord(color))
                          .arg(left.inByoYomi ? left.periodTimeLeft : left.mainTimeLeft)
                          .arg(left.inByoYomi ? 1 : 0),
                      [](const gtp::Reply&) {});
    }
    // Recorded on sending, before the replies; a refusal clears it again. The local list is moved
    // from here and must not be read below.
    _board = EngineBoard{size, game.komi(), game.handicap(), std::move(moves), timeSettings};

    const auto budget = time.budget(size * size);
    // A budget of 5000 ms gives 4 * 5000 + 30000 = 50000 ms, unless kReplyTimeoutMs is longer.
    const int timeoutMs = static_cast<int>(std::max<long long>(GtpEngine::kReplyTimeoutMs, 4 * budget.count() + 30000));
    _sendRequired(QStringLiteral("genmove ") + colorWord(color), batch, timeoutMs,
                  [this, game, color, size](const std::string& text) {
                      const std::optional<ComputerMove> move = gtp::parseGeneratedMove(text, size);
                      const QString quoted = QString::fromStdString(text).left(kMaxQuotedReply);
                      if (!move) {
                          _board.reset();
                          _fail(QStringLiteral("%1 anlaşılmaz bir hamle gönderdi: \"%2\"").arg(_config.name, quoted));
                          return;
                      }
                      if (move->kind == ComputerMove::Kind::play && !game.canPlay(move->point.x, move->point.y)) {
                          _board.reset();
                          _fail(QStringLiteral("%1 kural dışı bir hamle önerdi: %2").arg(_config.name, quoted));
                          return;
                      }
                      // genmove also plays the move on the engine's own board, so it is recorded
                      // here; otherwise the next request would not know that the engine already
                      // has it. A resignation changes no position.
                      if (move->kind != ComputerMove::Kind::resign) {
                          _board->moves.push_back({color, move->kind == ComputerMove::Kind::play
                                                              ? std::optional(move->point)
                                                              : std::nullopt});
                      }
                      // _request is still set here: a failure or a newer request would have
                      // changed the batch and dropped this reply. It is cleared before the signal,
                      // because a slot may call requestMove directly.
                      const quint64 answered = *_request;
                      _request.reset();
                      emit moveChosen(answered, *move);
                  });
}

}  // namespace kestrin
