/*
 * Feeds the host's list of simul sessions from a live watch and fills in the board counts one
 * session at a time. Each list that arrives replaces the stored one, is shown at once and starts a
 * fresh counting pass. A pass carries a serial number, so a newer pass or a close makes the older
 * one stop at its next step. The texts for the screen are built on each read from the stored
 * sessions and counts, so announcing a change is all an update has to do.
 */
#include "ui/screens/simul_list_controller.h"

#include <nlohmann/json.hpp>

#include "backend/supabase/realtime_channel.h"
#include "ui/screens/simul_screen_service.h"

namespace kestrin {

SimulListController::SimulListController(QObject* parent) : QObject(parent) {}

SimulListController::SimulListController(supabase::SupabaseClient& client, QObject* parent)
    : QObject(parent), _client(&client) {}

SimulListController::~SimulListController() { close(); }

void SimulListController::setDocumentsFolder(const QString& folder) {
    if (folder == _documentsFolder) return;
    _documentsFolder = folder;
    emit documentsFolderChanged();
}

void SimulListController::open() {
    // Closing is final: the closed flag is never reset, so a closed controller does not open
    // again. A failed start leaves the service null, and a later call may try again.
    if (_service || _closed) return;
    try {
        _service = makeSimulScreenService(_client, _documentsFolder);
    } catch (const std::exception& e) {
        _loadError = QStringLiteral("UBŞ oturumları yüklenemedi: ") + QString::fromUtf8(e.what());
        emit changed();
        return;
    }
    // The guarded pointer covers a list delivered after the controller is gone; the closed flag
    // covers one delivered after close.
    _channel = _service->watchMySessions([self = QPointer(this)](const QList<SimulSessionRow>& sessions) {
        if (self && !self->_closed) self->_onSessions(sessions);
    });
}

void SimulListController::close() {
    _closed = true;
    // Replies of a count still under way then fail the serial check and change nothing.
    _counting.invalidate();
    if (_channel) _channel->unsubscribe();
    _channel = nullptr;
}

void SimulListController::recount() {
    // Before the first list there is nothing to count, and its arrival starts a pass anyway. A
    // preview has no service, so its given counts stay.
    if (_service && _sessions) _countFrom(_counting.next(), 0);
}

bool SimulListController::preview(const QString& sessionsJson, const QVariantMap& boardCounts) {
    try {
        const auto rows = nlohmann::json::parse(sessionsJson.toStdString());
        QList<SimulSessionRow> sessions;
        for (const auto& row : rows) sessions.append(SimulSessionRow::fromRow(row));
        // Reached only when every row has been read, so a bad row leaves the shown list and counts
        // as they were.
        _counts.clear();
        for (auto it = boardCounts.begin(); it != boardCounts.end(); ++it) _counts.insert(it.key(), it.value().toInt());
        _sessions = sessions;
        emit changed();
        return true;
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("UBŞ oturumları gösterilemedi: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void SimulListController::_onSessions(const QList<SimulSessionRow>& sessions) {
    _sessions = sessions;
    // Sent before counting, so the rows appear right away with their earlier counts, or with "…"
    // where none is known.
    emit changed();
    _countFrom(_counting.next(), 0);
}

// One step of a pass: count a session, finish it if its boards are over, then call itself with the
// next index. With three sessions, index 3 ends the pass; an empty list ends it at index 0. A
// failure in either request also moves on, so one bad session does not hold up the rest.
void SimulListController::_countFrom(quint64 request, qsizetype index) {
    if (_closed || !_counting.isCurrent(request) || !_sessions || index >= _sessions->size()) return;
    // A copy, because a new list may replace the stored one while the requests run.
    const SimulSessionRow session = _sessions->at(index);
    const auto next = [this, request, index] { _countFrom(request, index + 1); };
    _service->boardCountForSession(session.id)
        .then(this,
              [this, request, session](int count) {
                  // Checked again since time has passed since the request. The ready value only
                  // satisfies the chain; the next step then stops by itself.
                  if (_closed || !_counting.isCurrent(request)) return QtFuture::makeReadyFuture(false);
                  _counts.insert(session.id, count);
                  emit changed();
                  // A finished session comes back through the watch with its new status.
                  return _service->finishIfAllBoardsOver(session);
              })
        .unwrap()
        .then(this, [next](bool) { next(); })
        .onFailed(this, [next] { next(); });
}

const QList<SimulSessionRow>& SimulListController::sessionRows() const {
    static const QList<SimulSessionRow> none;
    return _sessions ? *_sessions : none;
}

std::optional<int> SimulListController::boardCountOf(const QString& sessionId) const {
    const auto found = _counts.constFind(sessionId);
    // No value means not counted yet, which the list shows differently from a count of 0.
    return found == _counts.constEnd() ? std::nullopt : std::optional(*found);
}

QVariantList SimulListController::sessions() const {
    QVariantList rows;
    for (const auto& session : sessionRows()) {
        const auto count = boardCountOf(session.id);
        rows.append(QVariantMap{
            {"id", session.id},
            {"title", QStringLiteral("%1×%1 UBŞ").arg(session.boardSize)},
            {"subtitle", (session.isActive() ? QStringLiteral("Devam ediyor") : QStringLiteral("Bitti")) +
                             QStringLiteral(" · ") +
                             (count ? QStringLiteral("%1 tahta").arg(*count) : QStringLiteral("…"))},
            {"active", session.isActive()},
        });
    }
    return rows;
}

QString SimulListController::newSessionQuestion() const {
    QList<SimulSessionRow> active;
    for (const auto& session : sessionRows()) {
        if (session.isActive()) active.append(session);
    }
    if (active.isEmpty()) return {};
    // One active session is named by its size, such as 13×13; with three, the text gives the
    // number 3 instead.
    const QString first = active.size() == 1
                              ? QStringLiteral("Devam eden bir UBŞ oturumun var (%1×%1).").arg(active.first().boardSize)
                              : QStringLiteral("Devam eden %1 UBŞ oturumun var.").arg(active.size());
    return first + QStringLiteral(
                       "\n\nAynı UBŞ'ye yeni bir rakip ya da yapay zeka tahtası eklemek istiyorsan, \"Vazgeç\" deyip "
                       "listeden o oturuma dokun, açılan ekrandaki \"Rakip Davet Et\" / \"Yapay Zeka Ekle\" "
                       "düğmelerini kullan. \"Yeni UBŞ\" bundan tamamen ayrı, sıfırdan bir oturum açar — ikisi bir "
                       "arada görünmez.");
}

}  // namespace kestrin
