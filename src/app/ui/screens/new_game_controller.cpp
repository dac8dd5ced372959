/*
 * Keeps the choices for a new game valid and turns them into the argument map that starts it.
 * Setters either refuse a value outside the allowed set or round and clamp it, and they emit the
 * one shared changed signal only when something really differs. Board size, handicap and komi are
 * linked: a smaller handicap limit lowers the handicap, and setting the handicap sets the komi.
 * The opponent is an index with two fixed entries followed by the external engines, so reloading
 * that list has to map the index again.
 */
#include "ui/screens/new_game_controller.h"

#include <algorithm>
#include <cmath>

#include <QSettings>

#include "ai/ai_rank.h"
#include "core/board_constants.h"

namespace kestrin {

namespace {

// Halves round away from zero before the clamp: 2.5 becomes 3, and 200 in the range 1 to 180
// becomes 180.
int roundedInRange(double value, int minimum, int maximum) {
    return std::clamp(static_cast<int>(std::lround(value)), minimum, maximum);
}

}  // namespace

NewGameController::NewGameController(QObject* parent) : QObject(parent) {
    reloadEngines();
}

void NewGameController::reloadEngines() {
    QSettings settings;
    // The name is saved before the list is replaced, since an index means nothing in the new list.
    // With engines A, B and C, choosing C gives index 4; once A is gone, C is found at position 1
    // and the index becomes 3.
    const QString chosen = _opponentEngine >= 2 ? _externalEngines[_opponentEngine - 2].name : QString();
    _externalEngines = ExternalEngineStore::available(settings);
    if (_opponentEngine >= 2) {
        const auto found = std::find_if(_externalEngines.begin(), _externalEngines.end(),
                                        [&](const auto& e) { return e.name == chosen; });
        _opponentEngine = found == _externalEngines.end() ? 0 : 2 + static_cast<int>(found - _externalEngines.begin());
    }
    emit changed();
}

QStringList NewGameController::opponentEngines() const {
    QStringList names{QStringLiteral("Seviyeler"), ExternalEngineStore::kStrongEngineName};
    for (const ExternalEngineConfig& engine : _externalEngines) names.append(engine.name);
    return names;
}

void NewGameController::setOpponentEngine(int index) {
    // Two built-in entries come before the external ones, so with one external engine the valid
    // indexes are 0 to 2. This check and reloadEngines() keep every "_opponentEngine - 2" lookup
    // inside the list.
    if (index < 0 || index >= 2 + _externalEngines.size()) return;
    _set(_opponentEngine, index);
}

QString NewGameController::engineDescription() const {
    if (_opponentEngine == 0) return {};
    if (_opponentEngine == 1) {
        return QStringLiteral("Yerleşik Monte-Carlo ağaç araması; her hamlede verilen süre boyunca düşünür, süre arttıkça güçlenir.");
    }
    const ExternalEngineConfig& engine = _externalEngines[_opponentEngine - 2];
    return QStringLiteral("Harici GTP motoru: ") + engine.program +
           (engine.arguments.isEmpty() ? QString() : QLatin1Char(' ') + ExternalEngineStore::joinArguments(engine.arguments));
}

void NewGameController::setEngineMoveSeconds(double seconds) {
    _set(_engineMoveSeconds, roundedInRange(seconds, 1, kMaxEngineMoveSeconds));
}

// Writes and notifies only on a real change, so a binding that writes back the value it has just
// read does not set off another round of signals.
template <typename T>
void NewGameController::_set(T& field, T value) {
    if (field == value) return;
    field = value;
    emit changed();
}

void NewGameController::setBoardSize(int size) {
    if (size != 9 && size != 13 && size != 19) return;
    _set(_boardSize, size);
    // Goes through setHandicap() instead of writing the field, so the komi follows the lowered
    // handicap.
    if (_handicap > maxHandicap()) setHandicap(maxHandicap());
}

void NewGameController::setFormat(int format) {
    if (format < 0 || format > 3) return;
    _set(_format, format);
}

void NewGameController::setAgainstComputer(bool against) {
    _set(_againstComputer, against);
}

QString NewGameController::aiRankLabel() const {
    return QString::fromStdString(kestrin::aiRankLabel(_aiLevel));
}

void NewGameController::setAiColor(int color) {
    if (color != 1 && color != 2) return;
    _set(_aiColor, color);
}

// Handicap stones stand on the star points, so a size without any allows none.
int NewGameController::maxHandicap() const {
    return hoshiPointsForSize(_boardSize).empty() ? 0 : 9;
}

void NewGameController::setTimed(bool timed) {
    _set(_timed, timed);
}

QString NewGameController::formatDescription() const {
    switch (_format) {
    case 1:
        return QStringLiteral("İstediğin an bir konumu işaretleyip serbestçe varyasyon deneyebilir, sonra o konuma geri dönebilirsin.");
    case 2:
        return QStringLiteral("Kural ve sıra olmadan tahtaya serbestçe taş dizerek bir pozisyon ya da problem kurarsın — bu tahta \"Oyunlarım\" listesine kaydedilmez.");
    case 3:
        return QStringLiteral("Kurallar Standart ile aynıdır, ama tahtadaki bütün taşlar oyun boyunca aynı görünür — hangisinin sana ait olduğunu renkten değil, hamlelerini ve koordinatları hatırlayarak takip edersin. Oyun bitince gerçek renkler açığa çıkar.");
    default:
        return QStringLiteral("Normal bir oyun — kurallara göre sırayla oynanır.");
    }
}

void NewGameController::setAiLevel(double level) {
    _set(_aiLevel, roundedInRange(level, 1, 9));
}

void NewGameController::setHandicap(double stones) {
    const int handicap = roundedInRange(stones, 0, maxHandicap());
    const double komi = handicap == 0 ? 6.5 : 0.5;
    // Komi is compared as well: after setKomi(7.5) on an even game, setHandicap(0) still has to
    // bring back 6.5. Both fields are written before the single signal, so no listener sees a new
    // handicap with the old komi.
    if (handicap == _handicap && komi == _komi) return;
    _handicap = handicap;
    _komi = komi;
    emit changed();
}

void NewGameController::setKomi(double komi) {
    // NaN would pass through the clamp and, being unequal to itself, would count as a change each
    // time. Infinities are refused too, not clamped to the limit.
    if (!std::isfinite(komi)) return;
    _set(_komi, std::clamp(komi, -10.0, 10.0));
}

void NewGameController::setMainTimeMinutes(double minutes) {
    _set(_mainTimeMinutes, roundedInRange(minutes, 1, 180));
}

void NewGameController::setByoYomiSeconds(double seconds) {
    _set(_byoYomiSeconds, roundedInRange(seconds, 5, 120));
}

void NewGameController::setByoYomiPeriods(double periods) {
    _set(_byoYomiPeriods, roundedInRange(periods, 1, 10));
}

QVariantMap NewGameController::gameArguments(const QString& playerName) const {
    QVariantList handicap;
    for (const Point& p : standardHandicapPoints(_boardSize, _handicap)) {
        // The inner list is wrapped in a QVariant because appending a bare list would add x and y
        // as two separate elements. The result is a list of [x, y] pairs.
        handicap.append(QVariant(QVariantList{p.x, p.y}));
    }
    // An untimed game sends zeros for all three clock values while the fields keep the user's
    // numbers; a timed one with 20 minutes sends 1200 seconds. Level, colour and engine entries
    // are filled in even for two human players, so "opponent" decides whether they matter.
    return {
        {QStringLiteral("boardSize"), _boardSize},
        {QStringLiteral("komi"), _komi},
        {QStringLiteral("handicap"), handicap},
        {QStringLiteral("opponent"), _againstComputer ? QStringLiteral("humanVsAi") : QStringLiteral("humanVsHuman")},
        {QStringLiteral("aiLevel"), _aiLevel},
        {QStringLiteral("aiColor"), _aiColor},
        {QStringLiteral("mainTimeSeconds"), _timed ? _mainTimeMinutes * 60 : 0},
        {QStringLiteral("byoYomiSeconds"), _timed ? _byoYomiSeconds : 0},
        {QStringLiteral("byoYomiPeriods"), _timed ? _byoYomiPeriods : 0},
        {QStringLiteral("format"), _format},
        {QStringLiteral("playerName"), playerName},
        {QStringLiteral("engineKind"), _opponentEngine == 0   ? QString()
                                       : _opponentEngine == 1 ? QStringLiteral("strong")
                                                              : QStringLiteral("external")},
        {QStringLiteral("engineName"), _opponentEngine >= 2 ? _externalEngines[_opponentEngine - 2].name
                                                            : QString()},
        {QStringLiteral("engineMoveSeconds"), _engineMoveSeconds},
    };
}

}  // namespace kestrin
