#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "backend/tournament_service.h"

namespace kestrin {

namespace supabase {
class RealtimeChannel;
class SupabaseClient;
}  // namespace supabase

// The tournament list: the user's tournaments, followed live, and the open ones, read on
// opening and on every refresh.
class TournamentListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {id, title, subtitle, icon} per tournament, most recently changed first.
    Q_PROPERTY(QVariantList myTournaments READ myTournaments NOTIFY myTournamentsChanged)
    // True until the first list has arrived.
    Q_PROPERTY(bool myLoading READ myLoading NOTIFY myTournamentsChanged)
    // False after a reload failed: the list shown is the last one read while reloads are retried.
    Q_PROPERTY(bool myUpToDate READ myUpToDate NOTIFY myTournamentsChanged)
    // {id, title, subtitle} per open tournament, newest first.
    Q_PROPERTY(QVariantList openTournaments READ openTournaments NOTIFY openTournamentsChanged)
    Q_PROPERTY(bool openLoading READ openLoading NOTIFY openTournamentsChanged)

public:
    // Uses the process-wide backend client.
    explicit TournamentListController(QObject* parent = nullptr);
    // Uses `client`, which must outlive the controller (tests).
    explicit TournamentListController(supabase::SupabaseClient& client, QObject* parent = nullptr);
    ~TournamentListController() override;

    // "13×13 Turnuva".
    static QString cardTitle(int boardSize);
    // The card of one of the user's tournaments.
    static QVariantMap myCard(const TournamentRow& tournament);
    static QVariantMap openCard(const OpenTournament& open);

    // Follows the user's tournaments and reads the open ones.
    Q_INVOKABLE void open();
    // Reads the open tournaments again; a failure keeps the previous list.
    Q_INVOKABLE void refreshOpen();
    // Shows both lists from rows as the backend holds them ("participant_count" added to each
    // open row), without a backend. For previews and screenshots.
    Q_INVOKABLE bool preview(const QString& myRowsJson, const QString& openRowsJson);
    // The screen is closing: the channel is left and late answers are dropped.
    Q_INVOKABLE void close();

    QVariantList myTournaments() const { return _myTournaments; }
    bool myLoading() const { return _myLoading; }
    bool myUpToDate() const { return _myUpToDate; }
    QVariantList openTournaments() const { return _openTournaments; }
    bool openLoading() const { return _openLoading; }

signals:
    void myTournamentsChanged();
    void openTournamentsChanged();
    void messageRequested(const QString& text);

private:
    TournamentService& _service();
    void _showMine(const QList<TournamentRow>& rows);
    void _showOpen(const QList<OpenTournament>& open);

    supabase::SupabaseClient* _client = nullptr;
    std::unique_ptr<TournamentService> _tournaments;
    QPointer<supabase::RealtimeChannel> _channel;
    QVariantList _myTournaments;
    bool _myLoading = true;
    bool _myUpToDate = true;
    QVariantList _openTournaments;
    bool _openLoading = false;
    bool _opened = false;
    bool _closed = false;
};

}  // namespace kestrin
