#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "async_work.h"
#include "backend/online_game_row.h"
#include "storage/game_record.h"
#include "storage/game_repository.h"
#include "ui/screens/game_values.h"

namespace kestrin {

namespace supabase {
class SupabaseClient;
class RealtimeChannel;
}  // namespace supabase
class OnlineGameService;

// "Oyunlarım": the locally stored games in two tabs (running, and finished or imported),
// filtered by a player's name, opened to continue or review, exported, deleted, and SGF
// files imported; and, with a backend, the user's online games followed live in a third tab,
// where invitations are answered or withdrawn and games opened. The repository's file work
// runs in the background.
class MyGamesController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString documentsFolder READ documentsFolder WRITE setDocumentsFolder NOTIFY documentsFolderChanged)
    // True until the first list of records has arrived.
    Q_PROPERTY(bool loading READ loading NOTIFY recordsChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
    Q_PROPERTY(QString playerFilter READ playerFilter NOTIFY recordsChanged)
    // One map per shown row: id, whiteName, blackName, size, type, result, date, finished,
    // openTip.
    Q_PROPERTY(QVariantList runningRows READ runningRows NOTIFY recordsChanged)
    Q_PROPERTY(QVariantList historyRows READ historyRows NOTIFY recordsChanged)
    // The text a tab shows instead of its table, or empty when it shows the table.
    Q_PROPERTY(QString runningEmptyText READ runningEmptyText NOTIFY recordsChanged)
    Q_PROPERTY(QString historyEmptyText READ historyEmptyText NOTIFY recordsChanged)
    // One map per online game shown: id, whiteName, blackName, size, status, simul, date,
    // actions ("cancel", "answer" or "open"), openTip, busy (an answer or withdrawal runs).
    Q_PROPERTY(QVariantList onlineRows READ onlineRows NOTIFY onlineRowsChanged)
    // The two lines the online tab shows instead of its table, or empty.
    Q_PROPERTY(QString onlineEmptyText READ onlineEmptyText NOTIFY onlineRowsChanged)

public:
    // Online games through the process-wide backend client, when one exists.
    explicit MyGamesController(QObject* parent = nullptr);
    // Online games through `client`, which must outlive the controller (tests: one per user).
    explicit MyGamesController(supabase::SupabaseClient& client, QObject* parent = nullptr);
    ~MyGamesController() override;

    QString documentsFolder() const { return _documentsFolder; }
    void setDocumentsFolder(const QString& folder);
    bool loading() const { return !_records.has_value(); }
    bool importing() const { return _importing; }
    QString playerFilter() const { return _filter.value_or(QString()); }
    QVariantList runningRows() const { return _rows(false); }
    QVariantList historyRows() const { return _rows(true); }
    QString runningEmptyText() const { return _emptyText(false); }
    QString historyEmptyText() const { return _emptyText(true); }

    QVariantList onlineRows() const;
    QString onlineEmptyText() const;

    const std::optional<std::vector<GameRecord>>& records() const { return _records; }
    // The listed online games, in the order delivered.
    const QList<OnlineGameRow>& onlineGames() const { return _onlineGames; }
    // The online list is followed: its channel is joined.
    bool isFollowingOnline() const;

    // Reads the records again; the list is replaced when they arrive.
    Q_INVOKABLE void reload();
    // Sets the filter to that name, or clears it when it already is that name.
    Q_INVOKABLE void toggleFilter(const QString& name);
    Q_INVOKABLE void clearFilter();
    // A running record asks for the game screen (resumeRequested), a finished one for the
    // analysis screen (reviewRequested); a record whose SGF cannot be read stays closed and
    // its error is shown.
    Q_INVOKABLE void openRecord(const QString& id);
    Q_INVOKABLE QString exportText(const QString& id) const;
    // "morvelo-" + id + ".sgf".
    Q_INVOKABLE static QString exportFileName(const QString& id);
    Q_INVOKABLE void exportFinished(const QString& path);
    Q_INVOKABLE void exportFailed(const QString& error);
    // Called after the user confirmed the deletion.
    Q_INVOKABLE void deleteRecord(const QString& id);
    // The import: begin when the file dialog opens, then exactly one of the others.
    Q_INVOKABLE void beginImport();
    // Parses the file's text, stores it as an imported record and asks for its review.
    Q_INVOKABLE void importText(const QString& text);
    Q_INVOKABLE void importFailed(const QString& error);
    Q_INVOKABLE void importCancelled();

    // Starts following the user's online games; without a backend the tab stays empty.
    Q_INVOKABLE void openOnline();
    // Shows these rows (as "online_games" holds them) as seen by `viewerId`, without a
    // backend: nothing is followed and every action fails with its message. For previews
    // and screenshots; false with a message when the list cannot be read.
    Q_INVOKABLE bool previewOnline(const QString& rowsJson, const QString& viewerId);
    // The screen is closing: the channel is left and late answers are dropped.
    Q_INVOKABLE void closeOnline();
    // Withdraws my own invitation.
    Q_INVOKABLE void cancelInvitation(const QString& gameId);
    // Answers an invitation to me; an accepted one is opened (onlineGameRequested).
    Q_INVOKABLE void answerInvitation(const QString& gameId, bool accept);
    // A card-variant row with its state document and every running row ask for their game
    // screen (onlineGameRequested); a finished plain row for the analysis screen.
    Q_INVOKABLE void openOnlineGame(const QString& gameId);

signals:
    void documentsFolderChanged();
    void recordsChanged();
    void importingChanged();
    void resumeRequested(const kestrin::GameRecordValue& record);
    void reviewRequested(const kestrin::GoGameValue& game);
    void messageRequested(const QString& text);
    void onlineRowsChanged();
    // For OnlineGameOpener.open(gameId, isVarkande).
    void onlineGameRequested(const QString& gameId, bool isVarkande);

private:
    QVariantList _rows(bool finished) const;
    QString _emptyText(bool finished) const;
    const GameRecord* _find(const QString& id) const;
    void _setImporting(bool importing);
    std::shared_ptr<GameRepository> _repository();
    void _showOnline(QList<OnlineGameRow> rows);
    const OnlineGameRow* _findOnline(const QString& id) const;
    // Runs a write on a listed row: its buttons wait until the answer; a failure is shown
    // with `failurePrefix`; `onDone` runs after a success while the screen is open.
    void _writeOnline(const QString& gameId, const std::function<QFuture<void>(OnlineGameService&)>& write,
                      const QString& failurePrefix, std::function<void()> onDone = {});
    void _setBusy(const QString& gameId, bool busy);

    QString _documentsFolder;
    std::shared_ptr<GameRepository> _gameRepository;
    std::optional<std::vector<GameRecord>> _records;
    std::optional<QString> _filter;
    bool _importing = false;
    RequestSerial _loads;

    supabase::SupabaseClient* _client = nullptr;
    std::unique_ptr<OnlineGameService> _onlineService;
    QPointer<supabase::RealtimeChannel> _onlineChannel;
    std::optional<QString> _myUserId;
    QList<OnlineGameRow> _onlineGames;
    QSet<QString> _busyRows;
    bool _onlineClosed = false;
};

}  // namespace kestrin
