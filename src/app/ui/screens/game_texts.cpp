/*
 * Formats game values as short display texts in fixed patterns.
 */
#include "ui/screens/game_texts.h"

#include <QDateTime>

#include "core/number_text.h"

namespace kestrin {

QString komiText(double komi) {
    return QString::fromStdString(shortestDecimalText(komi));
}

QString formatTitle(GameFormat format) {
    switch (format) {
    case GameFormat::teaching: return QStringLiteral("Eğitici");
    case GameFormat::demo: return QStringLiteral("Gösterim");
    case GameFormat::memory: return QStringLiteral("Tek Renk Go");
    // `standard` shares the return below with any value outside the enum; without a default label
    // a compiler can warn about a format that is not handled.
    case GameFormat::standard: break;
    }
    return QStringLiteral("Standart");
}

QString coordLabel(int x, int y, int boardSize) {
    static const QString letters = QStringLiteral("ABCDEFGHJKLMNOPQRSTUVWXYZ");
    if (x < 0 || x >= letters.size()) return {};
    return letters.at(x) + QString::number(boardSize - y);
}

QString shortDateTime(Timestamp time) {
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

}  // namespace kestrin
