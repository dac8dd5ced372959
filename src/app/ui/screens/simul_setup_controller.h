#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

namespace supabase {
class SupabaseClient;
}
class SimulService;

// "UBŞ Başlat": the board size and the host's colour of a new simul, and its start with the
// people ticked in the screen's SimulOpponentPicker.
class SimulSetupController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // 9, 13 or 19.
    Q_PROPERTY(int boardSize READ boardSize WRITE setBoardSize NOTIFY changed)
    Q_PROPERTY(bool hostWhite READ hostWhite WRITE setHostWhite NOTIFY changed)
    Q_PROPERTY(QString introText READ introText NOTIFY changed)
    // createSession is running: the start button waits.
    Q_PROPERTY(bool starting READ starting NOTIFY changed)

public:
    // Uses the process-wide backend client.
    explicit SimulSetupController(QObject* parent = nullptr);
    // Uses `client`, which must outlive the controller (tests: one client per user).
    explicit SimulSetupController(supabase::SupabaseClient& client, QObject* parent = nullptr);
    ~SimulSetupController() override;

    int boardSize() const { return _boardSize; }
    void setBoardSize(int size);
    bool hostWhite() const { return _hostWhite; }
    void setHostWhite(bool white);
    QString introText() const;
    bool starting() const { return _starting; }

    // The start button's text for that many ticked people.
    Q_INVOKABLE static QString startLabel(int tickedCount);
    // Starts the session with these people ({userId, username} maps, in order). Ends in
    // sessionStarted, or in a message with nothing opened.
    Q_INVOKABLE void start(const QVariantList& opponents);

signals:
    void changed();
    // The session exists: the screen makes way for its host screen.
    void sessionStarted(const QString& sessionId);
    void messageRequested(const QString& text);

private:
    supabase::SupabaseClient* _client = nullptr;
    std::unique_ptr<SimulService> _service;
    int _boardSize = 13;
    bool _hostWhite = false;
    bool _starting = false;
};

}  // namespace kestrin
