#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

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

public:
    explicit NewGameController(QObject* parent = nullptr);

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
};

}  // namespace kestrin
