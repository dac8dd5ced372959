#include "ui/screens/analysis_controller.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "ui/screens/game_texts.h"

namespace kestrin {

namespace {

const QString kGreen = QStringLiteral("#43a047");
const QString kBlue = QStringLiteral("#1e88e5");
const QString kAmber = QStringLiteral("#ffb300");
const QString kRed = QStringLiteral("#e53935");

QString colorWord(StoneColor color) {
    return color == StoneColor::black ? QStringLiteral("Siyah") : QStringLiteral("Beyaz");
}

}  // namespace

AnalysisController::AnalysisController(QObject* parent)
    : QObject(parent), _progressPoll(new QTimer(this)) {
    // The analyzer reports progress on its worker; the screen reads the count from here.
    _progressPoll->setInterval(50);
}

AnalysisController::~AnalysisController() { _reviewStop.request_stop(); }

void AnalysisController::_dropPendingWork() {
    ++_generation;
    _progressPoll->stop();
    _reviewStop.request_stop();
}

void AnalysisController::setGame(const GoGameValue& game) {
    if (game == _game) return;
    _dropPendingWork();
    _game = game;
    _evaluations.reset();
    _analysing = false;
    _progress = 0;
    _suggestionsShown = false;
    _suggestionsLoading = false;
    _suggestionCache.clear();
    _selected = total();
    _refreshBoard();
    emit gameChanged();
    emit analysisChanged();
    emit rowsChanged();
    emit selectionChanged();
}

int AnalysisController::total() const {
    return _game.isNull() ? 0 : static_cast<int>(_game.game().moves().size());
}

QString AnalysisController::analyseButtonText() const {
    return _analysing ? QStringLiteral("Analiz ediliyor… %1/%2").arg(_progress).arg(total())
                      : QStringLiteral("AI ile analiz et");
}

QString AnalysisController::suggestionToggleTip() const {
    return _suggestionsShown ? QStringLiteral("Hamle önerilerini gizle") : QStringLiteral("Hamle önerilerini göster");
}

const std::vector<ScoredMove>* AnalysisController::suggestionsFor(int s) const {
    const auto found = _suggestionCache.find(s);
    return found == _suggestionCache.end() ? nullptr : &found->second;
}

QVariantMap AnalysisController::markers() const {
    QVariantMap marks;
    if (_game.isNull()) return marks;
    const int size = _game.game().boardSize();
    const auto key = [size](const Point& p) { return QString::number(p.x + p.y * size); };
    const std::vector<ScoredMove>* suggestions = suggestionsFor(_selected);
    if (_suggestionsShown && _selected >= 1 && suggestions && !suggestions->empty()) {
        const double best = suggestions->front().score;
        for (const ScoredMove& suggestion : *suggestions) {
            const double d = best - suggestion.score;
            marks.insert(key(suggestion.move), d <= 0.3 ? kGreen : d <= 3 ? kBlue : d <= 8 ? kAmber : kRed);
        }
        return marks;
    }
    if (_evaluations && _selected >= 1) {
        const MoveEvaluation& evaluation = (*_evaluations)[_selected - 1];
        if (evaluation.move) marks.insert(key(*evaluation.move), kRed);
        if (evaluation.bestMove) marks.insert(key(*evaluation.bestMove), kGreen);
    }
    return marks;
}

QString AnalysisController::_moverLabel(int s) const {
    if (s < 1 || s > total()) return {};
    if (_evaluations) return colorWord((*_evaluations)[s - 1].color);
    return colorWord(_game.game().moves()[s - 1].color);
}

QString AnalysisController::suggestionCaption() const {
    if (!_suggestionsShown || _selected < 1) return {};
    return QStringLiteral("Hamle %1 öncesi — %2 oynayacak").arg(_selected).arg(_moverLabel(_selected));
}

bool AnalysisController::suggestionLegendVisible() const {
    return suggestionsFor(_selected) != nullptr || !_suggestionsLoading;
}

bool AnalysisController::showPlayedLegend() const {
    if (_suggestionsShown || !_evaluations || _selected < 1) return false;
    const MoveEvaluation& evaluation = (*_evaluations)[_selected - 1];
    return evaluation.move.has_value() || evaluation.bestMove.has_value();
}

QString AnalysisController::positionText() const {
    return QStringLiteral("%1 / %2").arg(_selected).arg(total());
}

QVariantList AnalysisController::moveRows() const {
    QVariantList rows;
    if (_game.isNull()) return rows;
    const int size = _game.game().boardSize();
    const auto title = [size](StoneColor color, const std::optional<Point>& point) {
        return colorWord(color) + u' ' + (point ? coordLabel(point->x, point->y, size) : QStringLiteral("Pas"));
    };
    if (_evaluations) {
        for (const MoveEvaluation& evaluation : *_evaluations) {
            const QString badge = evaluation.loss >= 8.0 ? QStringLiteral("blunder")
                                  : evaluation.isMistake() ? QStringLiteral("mistake")
                                                           : QStringLiteral("plain");
            const QString subtitle =
                evaluation.loss > 0.5
                    ? QStringLiteral("Tahmini kayıp: %1 puan").arg(QString::number(evaluation.loss, 'f', 1))
                    : QString();
            rows.append(QVariantMap{{QStringLiteral("number"), evaluation.moveNumber},
                                    {QStringLiteral("title"), title(evaluation.color, evaluation.move)},
                                    {QStringLiteral("subtitle"), subtitle},
                                    {QStringLiteral("badge"), badge}});
        }
        return rows;
    }
    int number = 0;
    for (const MoveRecord& move : _game.game().moves()) {
        const std::optional<Point> point = move.isPass() ? std::nullopt : std::optional(Point{*move.x, *move.y});
        rows.append(QVariantMap{{QStringLiteral("number"), ++number},
                                {QStringLiteral("title"), title(move.color, point)},
                                {QStringLiteral("subtitle"), QString()},
                                {QStringLiteral("badge"), QStringLiteral("plain")}});
    }
    return rows;
}

QVariantList AnalysisController::chartValues() const {
    QVariantList values;
    if (_evaluations) {
        for (const MoveEvaluation& evaluation : *_evaluations) values.append(evaluation.scoreAfter);
    }
    return values;
}

void AnalysisController::selectMove(int k) {
    const int s = std::clamp(k, 0, total());
    if (s == _selected) return;
    _selected = s;
    if (_suggestionsShown && s >= 1) _loadSuggestionsFor(s);
    _refreshBoard();
    emit selectionChanged();
}

void AnalysisController::selectChartFraction(double fraction) {
    if (!_evaluations || _evaluations->empty()) return;
    const double f = std::clamp(fraction, 0.0, 1.0);
    const auto index = static_cast<size_t>(std::lround(f * static_cast<double>(_evaluations->size() - 1)));
    selectMove((*_evaluations)[index].moveNumber);
}

void AnalysisController::runAnalysis() {
    if (_game.isNull() || _analysing || _evaluations) return;
    _analysing = true;
    _progress = 0;
    const quint64 life = _generation;
    auto done = std::make_shared<std::atomic<int>>(0);
    QObject::disconnect(_progressPoll, nullptr, this, nullptr);
    connect(_progressPoll, &QTimer::timeout, this, [this, done] {
        if (done->load() == _progress) return;
        _progress = done->load();
        emit analysisChanged();
    });
    _progressPoll->start();
    const GoGame game = _game.game();
    _reviewStop = std::stop_source();
    runInBackground(
        this,
        [game, done, stop = _reviewStop.get_token()] {
            return GameAnalyzer(kAnalysisLevel).analyze(
                game, [done](int movesDone, int) { *done = movesDone; }, stop);
        },
        [this, life](std::vector<MoveEvaluation> evaluations) {
            if (life != _generation) return;
            _progressPoll->stop();
            _progress = static_cast<int>(evaluations.size());
            _evaluations = std::move(evaluations);
            _analysing = false;
            emit analysisChanged();
            emit rowsChanged();
            emit selectionChanged();
        },
        [this, life](const QString&) {
            if (life != _generation) return;
            _progressPoll->stop();
            _analysing = false;
            emit analysisChanged();
        });
    emit analysisChanged();
}

void AnalysisController::toggleSuggestions() {
    if (!_evaluations) return;
    _suggestionsShown = !_suggestionsShown;
    if (_suggestionsShown && _selected >= 1) _loadSuggestionsFor(_selected);
    _refreshBoard();
    emit selectionChanged();
}

void AnalysisController::_loadSuggestionsFor(int s) {
    if (suggestionsFor(s)) return;
    const GoGame position = GameAnalyzer::replayTo(_game.game(), s - 1);
    if (position.isOver()) {
        _suggestionCache[s] = {};
        return;
    }
    _suggestionsLoading = true;
    const quint64 life = _generation;
    runInBackground(
        this,
        [position] { return HeuristicAi(kAnalysisLevel).evaluateCandidates(position, position.currentPlayer()); },
        [this, life, s](std::vector<ScoredMove> suggestions) {
            if (life != _generation) return;
            _suggestionCache[s] = std::move(suggestions);
            _suggestionsLoading = false;
            emit selectionChanged();
        },
        [this, life](const QString&) {
            if (life != _generation) return;
            _suggestionsLoading = false;
            emit selectionChanged();
        });
}

void AnalysisController::_refreshBoard() {
    if (_game.isNull()) {
        _board = BoardPosition();
        return;
    }
    const int n = (_suggestionsShown && _selected >= 1) ? _selected - 1 : _selected;
    _board = BoardPosition(_game.game().boardAtMove(n));
}

void AnalysisController::close() { _dropPendingWork(); }

}  // namespace kestrin
