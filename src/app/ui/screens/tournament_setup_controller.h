#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

namespace supabase {
class SupabaseClient;
}
class TournamentService;

// Setting up a tournament: its board size, then creating it.
class TournamentSetupController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // 9, 13 or 19.
    Q_PROPERTY(int boardSize READ boardSize WRITE setBoardSize NOTIFY boardSizeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // Uses the process-wide backend client.
    explicit TournamentSetupController(QObject* parent = nullptr);
    // Uses `client`, which must outlive the controller (tests).
    explicit TournamentSetupController(supabase::SupabaseClient& client, QObject* parent = nullptr);
    ~TournamentSetupController() override;

    int boardSize() const { return _boardSize; }
    void setBoardSize(int size);
    bool busy() const { return _busy; }

    // Creates the tournament; `created` with its id, or a message. Ignored while busy.
    Q_INVOKABLE void create();

signals:
    void boardSizeChanged();
    void busyChanged();
    void created(const QString& tournamentId);
    void messageRequested(const QString& text);

private:
    void _finish();

    supabase::SupabaseClient* _client = nullptr;
    std::unique_ptr<TournamentService> _tournaments;
    int _boardSize = 13;
    bool _busy = false;
};

}  // namespace kestrin
