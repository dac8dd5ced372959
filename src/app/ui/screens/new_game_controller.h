#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "engines/external_engine.h"

namespace kestrin {

// The new-game screen's choices: board size, format, opponent, computer level and colour,
// handicap (which also sets komi), komi and the time control; and the arguments they give
// the game screen.
class NewGameController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int boardSize READ boardSize WRITE setBoardSize NOTIFY changed)
    // GameFormat index: 0 standard, 1 teaching, 2 demo, 3 memory.
    Q_PROPERTY(int format READ format WRITE setFormat NOTIFY changed)
    Q_PROPERTY(bool againstComputer READ againstComputer WRITE setAgainstComputer NOTIFY changed)
    Q_PROPERTY(int aiLevel READ aiLevel NOTIFY changed)
    Q_PROPERTY(QString aiRankLabel READ aiRankLabel NOTIFY changed)
    // StoneColor index: 1 black, 2 white.
    Q_PROPERTY(int aiColor READ aiColor WRITE setAiColor NOTIFY changed)
    Q_PROPERTY(int handicap READ handicap NOTIFY changed)
    Q_PROPERTY(int maxHandicap READ maxHandicap NOTIFY changed)
    Q_PROPERTY(double komi READ komi NOTIFY changed)
    Q_PROPERTY(bool timed READ timed WRITE setTimed NOTIFY changed)
    Q_PROPERTY(int mainTimeMinutes READ mainTimeMinutes NOTIFY changed)
    Q_PROPERTY(int byoYomiSeconds READ byoYomiSeconds NOTIFY changed)
    Q_PROPERTY(int byoYomiPeriods READ byoYomiPeriods NOTIFY changed)
    Q_PROPERTY(QString formatDescription READ formatDescription NOTIFY changed)
    Q_PROPERTY(bool isDemo READ isDemo NOTIFY changed)
    // The computer opponents: the nine levels, the strong engine "Güçlü", then every external
    // GTP engine (GNU Go when installed, and those added in the settings).
    Q_PROPERTY(QStringList opponentEngines READ opponentEngines NOTIFY changed)
    // Index into opponentEngines: 0 the levels, 1 "Güçlü", 2… the external engines.
    Q_PROPERTY(int opponentEngine READ opponentEngine WRITE setOpponentEngine NOTIFY changed)
    Q_PROPERTY(bool usesEngine READ usesEngine NOTIFY changed)
    Q_PROPERTY(QString engineDescription READ engineDescription NOTIFY changed)
    Q_PROPERTY(int engineMoveSeconds READ engineMoveSeconds NOTIFY changed)

public:
    explicit NewGameController(QObject* parent = nullptr);

    static constexpr int kMaxEngineMoveSeconds = 60;

    int boardSize() const { return _boardSize; }
    void setBoardSize(int size);
    int format() const { return _format; }
    void setFormat(int format);
    bool againstComputer() const { return _againstComputer; }
    void setAgainstComputer(bool against);
    int aiLevel() const { return _aiLevel; }
    QString aiRankLabel() const;
    int aiColor() const { return _aiColor; }
    void setAiColor(int color);
    int handicap() const { return _handicap; }
    int maxHandicap() const;
    double komi() const { return _komi; }
    bool timed() const { return _timed; }
    void setTimed(bool timed);
    int mainTimeMinutes() const { return _mainTimeMinutes; }
    int byoYomiSeconds() const { return _byoYomiSeconds; }
    int byoYomiPeriods() const { return _byoYomiPeriods; }
    QString formatDescription() const;
    bool isDemo() const { return _format == 2; }
    QStringList opponentEngines() const;
    int opponentEngine() const { return _opponentEngine; }
    void setOpponentEngine(int index);
    bool usesEngine() const { return _opponentEngine > 0; }
    QString engineDescription() const;
    int engineMoveSeconds() const { return _engineMoveSeconds; }

    // Reads the external engines again (after the settings changed them); a chosen engine
    // that is gone falls back to the levels.
    Q_INVOKABLE void reloadEngines();
    Q_INVOKABLE void setEngineMoveSeconds(double seconds);

    // The numbers the steppers report; whole-number fields are rounded and every value is
    // kept inside its range.
    Q_INVOKABLE void setAiLevel(double level);
    // Also sets komi: 6.5 without handicap, 0.5 with one.
    Q_INVOKABLE void setHandicap(double stones);
    Q_INVOKABLE void setKomi(double komi);
    Q_INVOKABLE void setMainTimeMinutes(double minutes);
    Q_INVOKABLE void setByoYomiSeconds(double seconds);
    Q_INVOKABLE void setByoYomiPeriods(double periods);

    // The local game screen's arguments (see LocalGameController::startNew).
    Q_INVOKABLE QVariantMap gameArguments(const QString& playerName) const;

signals:
    void changed();

private:
    template <typename T>
    void _set(T& field, T value);

    int _boardSize = 19;
    int _format = 0;
    bool _againstComputer = true;
    int _aiLevel = 5;
    int _aiColor = 2;
    int _handicap = 0;
    double _komi = 6.5;
    bool _timed = false;
    int _mainTimeMinutes = 20;
    int _byoYomiSeconds = 30;
    int _byoYomiPeriods = 5;
    QList<ExternalEngineConfig> _externalEngines;
    int _opponentEngine = 0;
    int _engineMoveSeconds = 5;
};

}  // namespace kestrin
