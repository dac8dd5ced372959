#pragma once

#include <optional>
#include <vector>

#include "engines/computer_player.h"
#include "engines/external_engine.h"
#include "engines/gtp_engine.h"

namespace kestrin {

// An external GTP engine as the computer opponent. Before each genmove the engine's board is
// brought to the game: the moves played since its last answer are sent with play; after an
// undo, or when its board is unknown, it is cleared and the whole game is replayed. An
// engine that failed is started again at the next request.
class GtpComputerPlayer final : public ComputerPlayer {
    Q_OBJECT

public:
    explicit GtpComputerPlayer(ExternalEngineConfig config, QObject* parent = nullptr);

    QString name() const override { return _config.name; }
    void requestMove(quint64 request, const GoGame& game, StoneColor color, const ThinkingTime& time) override;

private:
    struct PlayedMove {
        StoneColor color = StoneColor::empty;
        std::optional<Point> point;
        friend bool operator==(const PlayedMove&, const PlayedMove&) = default;
    };
    // What the engine's board holds, as far as it has confirmed.
    struct EngineBoard {
        int boardSize = 0;
        double komi = 0;
        std::vector<Point> handicap;
        std::vector<PlayedMove> moves;
        QString timeSettings;
    };

    void _startEngine();
    void _sendRequired(const QString& command, quint64 batch, int timeoutMs = GtpEngine::kReplyTimeoutMs,
                       std::function<void(const std::string&)> onSuccess = {});
    void _fail(const QString& message);

    ExternalEngineConfig _config;
    GtpEngine* _engine = nullptr;
    std::optional<EngineBoard> _board;
    // The request being answered, and the batch of commands sent for it: replies of an
    // abandoned batch are ignored.
    std::optional<quint64> _request;
    quint64 _batch = 0;
};

}  // namespace kestrin
