#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "async_work.h"
#include "storage/game_record.h"
#include "storage/game_repository.h"
#include "ui/screens/game_values.h"

namespace kestrin {

// "Oyunlarım": the locally stored games in two tabs (running, and finished or imported),
// filtered by a player's name, opened to continue or review, exported, deleted, and SGF
// files imported. The repository's file work runs in the background.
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

public:
    explicit MyGamesController(QObject* parent = nullptr);

    QString documentsFolder() const { return _documentsFolder; }
    void setDocumentsFolder(const QString& folder);
    bool loading() const { return !_records.has_value(); }
    bool importing() const { return _importing; }
    QString playerFilter() const { return _filter.value_or(QString()); }
    QVariantList runningRows() const { return _rows(false); }
    QVariantList historyRows() const { return _rows(true); }
    QString runningEmptyText() const { return _emptyText(false); }
    QString historyEmptyText() const { return _emptyText(true); }

    const std::optional<std::vector<GameRecord>>& records() const { return _records; }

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

signals:
    void documentsFolderChanged();
    void recordsChanged();
    void importingChanged();
    void resumeRequested(const kestrin::GameRecordValue& record);
    void reviewRequested(const kestrin::GoGameValue& game);
    void messageRequested(const QString& text);

private:
    QVariantList _rows(bool finished) const;
    QString _emptyText(bool finished) const;
    const GameRecord* _find(const QString& id) const;
    void _setImporting(bool importing);
    std::shared_ptr<GameRepository> _repository();

    QString _documentsFolder;
    std::shared_ptr<GameRepository> _gameRepository;
    std::optional<std::vector<GameRecord>> _records;
    std::optional<QString> _filter;
    bool _importing = false;
    RequestSerial _loads;
};

}  // namespace kestrin
