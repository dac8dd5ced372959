/*
 * Turns an engine's judgement of a finished position into dialog text and board markers. `review`
 * clears the old result, takes a new request number and lets a background task work on the game;
 * the success and failure handlers both compare that number before they touch any state, so a
 * later `clear` or `review` wins.
 */
#include "ui/screens/dead_stone_review.h"

#include <cmath>

#include "engine/deep_analysis.h"
#include "ui/screens/game_texts.h"

namespace kestrin {

const QString DeadStoneReview::kMarkerColor = QStringLiteral("#e53935");

QString DeadStoneReview::text() const {
    return _busy ? tr("Ölü taşlar değerlendiriliyor…") : _findings;
}

void DeadStoneReview::clear() {
    _requests.invalidate();
    _busy = false;
    _findings.clear();
    _markers.clear();
    emit changed();
}

void DeadStoneReview::review(const GoGame& game) {
    // Clearing comes before the test, so a game that ended in another way leaves no earlier
    // findings or markers on show.
    clear();
    if (game.endReason() != GameEndReason::twoPasses) return;
    _busy = true;
    const quint64 request = _requests.next();
    const int size = game.boardSize();
    // The game is captured by value, so the background work doesn't depend on the caller's object
    // staying alive or unchanged.
    runInBackground(
        this, [game] { return engine::judgeFinalPosition(game); },
        [this, request, size](const engine::OwnershipEstimate& estimate) {
            if (!_requests.isCurrent(request)) return;
            _busy = false;
            if (estimate.deadStones.empty()) {
                _findings = tr("Yapay zekâya göre tahtada ölü taş yok.");
            } else {
                QStringList labels;
                for (const Point& p : estimate.deadStones) {
                    labels.append(coordLabel(p.x, p.y, size));
                    // The key is x + y·size written as text, because QVariantMap keys are strings:
                    // on 19×19 the point (3, 2) becomes "41".
                    _markers.insert(QString::number(p.x + p.y * size), kMarkerColor);
                }
                // The sign names the winner: 3.5 reads as Black by 3.5, -3.5 as White by 3.5, and
                // exactly 0 as a draw.
                const double margin = estimate.blackMargin;
                const QString outcome =
                    margin == 0 ? tr("Bunlar alınsaydı oyun berabere biterdi.")
                                : tr("Bunlar alınsaydı %1 %2 puan farkla kazanırdı.")
                                      .arg(margin > 0 ? tr("Siyah") : tr("Beyaz"), komiText(std::abs(margin)));
                _findings = tr("Yapay zekâya göre ölü taşlar: %1").arg(labels.join(QStringLiteral(", "))) +
                            u'\n' + outcome + u'\n' +
                            tr("Sonuç, tahtadaki bütün taşlar canlı sayılarak verildi.");
            }
            emit changed();
        },
        [this, request](const QString&) {
            // Only a second opinion: without it the dialog shows the result alone.
            if (!_requests.isCurrent(request)) return;
            _busy = false;
            emit changed();
        });
    emit changed();
}

}  // namespace kestrin
