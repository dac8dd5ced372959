#pragma once

#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "async_work.h"
#include "backend/simul_service.h"

namespace kestrin {

namespace supabase {
class RealtimeChannel;
class SupabaseClient;
}  // namespace supabase

// "UBŞ": the host's simul sessions, newest first, followed live, each with its number of
// boards as it is counted. Counting also applies the finishing rule to active sessions, so a
// session whose host closed its screen before the last board ended is finished here.
class SimulListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The "kestrin" documents folder, where the computer boards are kept; set before `open`.
    Q_PROPERTY(QString documentsFolder READ documentsFolder WRITE setDocumentsFolder NOTIFY documentsFolderChanged)
    // True until the first list has arrived.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    // One map per session: id, title, subtitle, active.
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY changed)
    // The text of the question "Yeni UBŞ" asks first; empty when no session is active.
    Q_PROPERTY(QString newSessionQuestion READ newSessionQuestion NOTIFY changed)

public:
    // Uses the process-wide backend client.
    explicit SimulListController(QObject* parent = nullptr);
    // Uses `client`, which must outlive the controller (tests: one client per user).
    explicit SimulListController(supabase::SupabaseClient& client, QObject* parent = nullptr);
    ~SimulListController() override;

    QString documentsFolder() const { return _documentsFolder; }
    void setDocumentsFolder(const QString& folder);
    bool loading() const { return !_sessions && _loadError.isEmpty(); }
    QString loadError() const { return _loadError; }
    QVariantList sessions() const;
    QString newSessionQuestion() const;

    const QList<SimulSessionRow>& sessionRows() const;
    std::optional<int> boardCountOf(const QString& sessionId) const;

    // Follows the user's sessions until `close`.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // Counts the boards again: boards added meanwhile change no session row, so the list
    // recounts when it is shown again.
    Q_INVOKABLE void recount();
    // Shows sessions (rows as "simul_sessions" holds them) with board counts by session id,
    // without a backend. For previews and screenshots; false with a message for bad rows.
    Q_INVOKABLE bool preview(const QString& sessionsJson, const QVariantMap& boardCounts);

signals:
    void documentsFolderChanged();
    void changed();
    void messageRequested(const QString& text);

private:
    void _onSessions(const QList<SimulSessionRow>& sessions);
    // Counts the sessions one after the other from `index`, as long as `request` is current.
    void _countFrom(quint64 request, qsizetype index);

    supabase::SupabaseClient* _client = nullptr;
    std::unique_ptr<SimulService> _service;
    QPointer<supabase::RealtimeChannel> _channel;
    QString _documentsFolder;
    std::optional<QList<SimulSessionRow>> _sessions;
    QHash<QString, int> _counts;
    QString _loadError;
    RequestSerial _counting;
    bool _closed = false;
};

}  // namespace kestrin
