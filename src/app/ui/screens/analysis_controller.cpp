/*
 * Turns one game and its reviews into what the analysis screen displays: board, ring markers, move
 * rows, chart values and captions. Two reviews and the suggestion lists are computed through
 * runInBackground, and their callbacks store the result and emit the change signals. Late results
 * are recognised by a number taken at the start: _generation for the review and the suggestions,
 * _deepRuns for the deep analysis. The getters compute from the stored state, while _board and
 * _territory are cached, so a change to the game, the selection, the view or the suggestion mode
 * has to call _refreshBoard() before it emits selectionChanged().
 */
#include "ui/screens/analysis_controller.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "ui/screens/game_texts.h"

namespace kestrin {

namespace {

// In suggestion mode these four run from closest to the best score (green) to furthest from it
// (red). Outside it green marks the preferred point and red the played one.
const QString kGreen = QStringLiteral("#43a047");
const QString kBlue = QStringLiteral("#1e88e5");
const QString kAmber = QStringLiteral("#ffb300");
const QString kRed = QStringLiteral("#e53935");

QString colorWord(StoneColor color) {
    return color == StoneColor::black ? QStringLiteral("Siyah") : QStringLiteral("Beyaz");
}

// A point belongs to a colour on the ownership map when the playouts give it that colour at
// least this clearly.
constexpr float kOwnedThreshold = 0.5f;

// The final position's owners as the board view shades them: empty points by the ownership
// map, dead stones as their opponent's.
BoardPosition ownersOf(const GoBoard& board, const engine::OwnershipEstimate& estimate) {
    // Living stones get no entry in this result; just empty points and dead stones are given an
    // owner. An estimate whose size does not fit the board yields the untouched board, which also
    // keeps the index below in range.
    GoBoard owners(board.size());
    if (estimate.ownership.size() != static_cast<size_t>(board.totalPoints())) return BoardPosition(owners);
    for (int i = 0; i < board.totalPoints(); ++i) {
        const float o = estimate.ownership[i];
        // The sign names the owner and the magnitude the certainty: 0.62 gives the point to Black,
        // -0.7 to White, and 0.3 leaves it unowned.
        if (board.atIndex(i) == StoneColor::empty && std::abs(o) >= kOwnedThreshold) {
            owners.setAtIndex(i, o > 0 ? StoneColor::black : StoneColor::white);
        }
    }
    // The colour is read from the played board and its opponent written to the owners board. The
    // threshold plays no part here: a stone listed as dead changes owner whatever its ownership
    // value.
    for (const Point& p : estimate.deadStones) owners.setAt(p.x, p.y, opponentOf(board.at(p.x, p.y)));
    return BoardPosition(owners);
}

}  // namespace

// Both timers are children of this object, so Qt deletes them with it. Their timeout slots are
// connected at each start of a review, because each run has its own progress counter.
AnalysisController::AnalysisController(QObject* parent)
    : QObject(parent), _progressPoll(new QTimer(this)), _deepProgressPoll(new QTimer(this)) {
    // The analyzers report progress on their workers; the screen reads the counts from here.
    _progressPoll->setInterval(50);
    _deepProgressPoll->setInterval(100);
}

// Requests a stop without waiting for the workers. Their work lambdas capture copies, a shared
// counter and a stop token, not this object, so they can wind down after it is gone.
AnalysisController::~AnalysisController() {
    _reviewStop.request_stop();
    _deepStop.request_stop();
}

// Raising _generation makes the review and suggestion callbacks return early. The stop request
// alone would not do, since a finished result may already be waiting to be delivered. Nothing is
// emitted here; setGame() sends the signals after its own resets.
void AnalysisController::_dropPendingWork() {
    ++_generation;
    _progressPoll->stop();
    _reviewStop.request_stop();
    _stopDeepAnalysis();
}

// Shared by cancelling, failure and dropping all work. It invalidates the current run and returns
// the progress state to idle, but leaves a completed _deepAnalysis and the chosen view alone.
// Callers emit deepAnalysisChanged() themselves where it is needed.
void AnalysisController::_stopDeepAnalysis() {
    _deepRuns.invalidate();
    _deepStop.request_stop();
    _deepProgressPoll->stop();
    _deepAnalysing = false;
    _deepProgress = 0;
}

// Old work is dropped first, then every result tied to the old game is cleared, and the signals
// come last, so that a slot reading any property sees the new game throughout. Setting an equal
// game keeps the reviews and the selection.
void AnalysisController::setGame(const GoGameValue& game) {
    if (game == _game) return;
    _dropPendingWork();
    _game = game;
    _evaluations.reset();
    _analysing = false;
    _progress = 0;
    _suggestionsShown = false;
    _suggestionsLoading = false;
    // The cache is keyed by move number alone, so entries of the old game would pass for those of
    // the new one.
    _suggestionCache.clear();
    _deepAnalysis.reset();
    _deepView = false;
    // A new game opens at its final position. This needs _game to be assigned already, and
    // _refreshBoard() in turn needs the selection.
    _selected = total();
    _refreshBoard();
    emit gameChanged();
    emit analysisChanged();
    emit deepAnalysisChanged();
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

// Null means not loaded, while an empty list is a valid cached answer. The pointer stays valid
// when other moves are added, as std::map does not move its elements, but not after setGame()
// clears the cache.
const std::vector<ScoredMove>* AnalysisController::suggestionsFor(int s) const {
    const auto found = _suggestionCache.find(s);
    return found == _suggestionCache.end() ? nullptr : &found->second;
}

QVariantMap AnalysisController::markers() const {
    QVariantMap marks;
    if (_game.isNull()) return marks;
    const int size = _game.game().boardSize();
    // Matches the row-by-row point index of the board: on a 19-line board x = 3, y = 2 gives 3 + 2
    // * 19 = 41.
    const auto key = [size](const Point& p) { return QString::number(p.x + p.y * size); };
    const std::vector<ScoredMove>* suggestions = suggestionsFor(_selected);
    // While the list is loading, or when it is empty, the code falls through to the played and
    // preferred points of the review.
    if (_suggestionsShown && _selected >= 1 && suggestions && !suggestions->empty()) {
        // The first suggestion is the yardstick for the rest. With a best score of 12, a score of
        // 11.8 is green (0.2 behind), 10 blue (2), 5 amber (7) and 3 red (9).
        const double best = suggestions->front().score;
        for (const ScoredMove& suggestion : *suggestions) {
            const double d = best - suggestion.score;
            marks.insert(key(suggestion.move), d <= 0.3 ? kGreen : d <= 3 ? kBlue : d <= 8 ? kAmber : kRed);
        }
        return marks;
    }
    const PlayedAndBest points = _playedAndBest(_selected);
    if (points.played) marks.insert(key(*points.played), kRed);
    // Inserted after the played point on purpose of order: when both are the same point, the
    // second insert replaces the red ring with green.
    if (points.best) marks.insert(key(*points.best), kGreen);
    return marks;
}

// Moves are numbered from 1 and the lists from 0, hence s - 1. Position 0 has no move and gives an
// empty label.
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
    // Hidden just while something is loading and the selected move has no cached list; a cached
    // list shows the legend even if another move is still loading.
    return suggestionsFor(_selected) != nullptr || !_suggestionsLoading;
}

// The deep view takes precedence over the other review. Only the lower bound is checked here:
// callers pass _selected, which selectMove() keeps within total(), and both reviews are indexed by
// move number minus one. A pass leaves the played point empty.
AnalysisController::PlayedAndBest AnalysisController::_playedAndBest(int s) const {
    if (s < 1) return {};
    if (deepView()) return {_deepAnalysis->moves[s - 1].move, _deepAnalysis->moves[s - 1].bestMove};
    if (_evaluations) return {(*_evaluations)[s - 1].move, (*_evaluations)[s - 1].bestMove};
    return {};
}

bool AnalysisController::showPlayedLegend() const {
    if (_suggestionsShown) return false;
    const PlayedAndBest points = _playedAndBest(_selected);
    return points.played || points.best;
}

QString AnalysisController::positionText() const {
    return QStringLiteral("%1 / %2").arg(_selected).arg(total());
}

// Picks one of three sources: the deep rows in the deep view, else the finished review, else the
// bare move records with no subtitle and a plain badge. Numbering starts at 1 in the bare list, to
// agree with selectMove().
QVariantList AnalysisController::moveRows() const {
    QVariantList rows;
    if (_game.isNull()) return rows;
    const int size = _game.game().boardSize();
    const auto title = [size](StoneColor color, const std::optional<Point>& point) {
        return colorWord(color) + u' ' + (point ? coordLabel(point->x, point->y, size) : QStringLiteral("Pas"));
    };
    if (deepView()) return _deepMoveRows();
    if (_evaluations) {
        for (const MoveEvaluation& evaluation : *_evaluations) {
            // The largest class is tested first, so a loss of 8.0 or more is a blunder whatever
            // isMistake() says.
            const QString badge = evaluation.loss >= 8.0 ? QStringLiteral("blunder")
                                  : evaluation.isMistake() ? QStringLiteral("mistake")
                                                           : QStringLiteral("plain");
            // Small losses stay unmentioned: exactly 0.5 gives no subtitle, 0.6 gives one with a
            // single decimal.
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
        // The pass test has to come before the coordinates are dereferenced, since a pass has none
        // to read.
        const std::optional<Point> point = move.isPass() ? std::nullopt : std::optional(Point{*move.x, *move.y});
        rows.append(QVariantMap{{QStringLiteral("number"), ++number},
                                {QStringLiteral("title"), title(move.color, point)},
                                {QStringLiteral("subtitle"), QString()},
                                {QStringLiteral("badge"), QStringLiteral("plain")}});
    }
    return rows;
}

// Dereferences _deepAnalysis without a check, so it may be called only when deepView() is true, as
// moveRows() does.
QVariantList AnalysisController::_deepMoveRows() const {
    QVariantList rows;
    const int size = _game.game().boardSize();
    for (const engine::DeepMoveEvaluation& e : _deepAnalysis->moves) {
        // The same classes of points as the other review, so that a colour means one thing.
        const QString badge = e.scoreLoss >= 8.0   ? QStringLiteral("blunder")
                              : e.scoreLoss >= 3.0 ? QStringLiteral("mistake")
                                                   : QStringLiteral("plain");
        // Rounded to whole percent before it is tested: a loss of 0.004 becomes 0 and is left out,
        // 0.006 becomes 1 and is shown.
        const long percent = std::lround(e.winRateLoss * 100);
        QString subtitle;
        // Either kind of loss is enough for a subtitle. A move losing 0.2 points but 3 percent
        // still shows both figures, and the engine's choice when there is one.
        if (e.scoreLoss > 0.5 || percent >= 1) {
            subtitle = tr("Kayıp: %1 puan").arg(QString::number(e.scoreLoss, 'f', 1));
            // QString::arg() replaces %1 and leaves the percent sign before it, so 3 reads "%3",
            // the Turkish way of writing percentages.
            if (percent >= 1) subtitle += tr(", şans −%%1").arg(percent);
            if (e.bestMove) subtitle += tr(" · En iyi: %1").arg(coordLabel(e.bestMove->x, e.bestMove->y, size));
        }
        rows.append(QVariantMap{
            {QStringLiteral("number"), e.moveNumber},
            {QStringLiteral("title"), colorWord(e.color) + u' ' +
                                          (e.move ? coordLabel(e.move->x, e.move->y, size) : QStringLiteral("Pas"))},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("badge"), badge}});
    }
    return rows;
}

// The list is empty until the view shown has a review. selectChartFraction() uses its size to turn
// a tap into a move number.
QVariantList AnalysisController::chartValues() const {
    QVariantList values;
    if (deepView()) {
        for (const engine::DeepMoveEvaluation& e : _deepAnalysis->moves) values.append(e.after.blackScore);
    } else if (_evaluations) {
        for (const MoveEvaluation& evaluation : *_evaluations) values.append(evaluation.scoreAfter);
    }
    return values;
}

bool AnalysisController::chartShown() const { return deepView() || analysed(); }

QString AnalysisController::deepProgressText() const {
    // A progress of 0.426 reads "%43"; the first percent sign is literal, the second belongs to
    // the placeholder.
    return tr("Derin analiz ediliyor… %%1").arg(std::lround(_deepProgress * 100));
}

// Depends on the deep result alone, not on the view being shown. A positive margin means Black
// leads; the sign chooses the colour word, so the number is printed without it.
QString AnalysisController::ownershipSummary() const {
    if (!_deepAnalysis) return {};
    const engine::OwnershipEstimate& estimate = _deepAnalysis->finalOwnership;
    const double margin = estimate.blackMargin;
    QString text = margin == 0 ? tr("Son konum tahmini: berabere")
                               : tr("Son konum tahmini: %1 %2 puan önde")
                                     .arg(margin > 0 ? colorWord(StoneColor::black) : colorWord(StoneColor::white),
                                          komiText(std::abs(margin)));
    if (!estimate.deadStones.empty()) text += tr(", %1 ölü taş").arg(estimate.deadStones.size());
    return text;
}

void AnalysisController::setDeepView(bool deep) {
    // Asking for the deep view without a result counts as asking for the other view, so _deepView
    // is never set here without an analysis behind it.
    deep = deep && _deepAnalysis;
    if (deep == _deepView) return;
    _deepView = deep;
    _refreshBoard();
    // The view decides more than its own property: the chart is notified by analysisChanged(), the
    // move list by rowsChanged(), and board, markers and territory by selectionChanged().
    emit deepAnalysisChanged();
    emit analysisChanged();
    emit rowsChanged();
    emit selectionChanged();
}

// Does nothing while a run is active or once a result exists, so a game is analysed again only
// after a cancel, a failure or a run without a result.
void AnalysisController::runDeepAnalysis() {
    if (_game.isNull() || _deepAnalysing || _deepAnalysis) return;
    _deepAnalysing = true;
    _deepProgress = 0;
    const quint64 run = _deepRuns.next();
    // The worker writes this counter and the timer's slot reads it. Shared ownership keeps it
    // alive for whichever of them finishes last, and the atomic makes the crossing between threads
    // well defined.
    auto done = std::make_shared<std::atomic<int>>(0);
    const int steps = engine::DeepAnalyzer::stepsFor(total());
    // Removes the slot of an earlier run, which would otherwise keep reporting its own old counter
    // over the new one.
    QObject::disconnect(_deepProgressPoll, nullptr, this, nullptr);
    connect(_deepProgressPoll, &QTimer::timeout, this, [this, done, steps] {
        const double progress = static_cast<double>(done->load()) / steps;
        if (progress == _deepProgress) return;
        _deepProgress = progress;
        emit deepAnalysisChanged();
    });
    _deepProgressPoll->start();
    // A stop source that has been stopped stays stopped, so each run needs a fresh one. It has to
    // be replaced before get_token() below, or the new run would begin already cancelled.
    _deepStop = std::stop_source();
    runInBackground(
        this,
        [game = _game.game(), options = _deepOptions, done, stop = _deepStop.get_token()] {
            return engine::DeepAnalyzer(options).analyze(game, [done](int positions, int) { *done = positions; }, stop);
        },
        [this, run](std::optional<engine::DeepAnalysis> analysis) {
            // A cancel, a new game or a close has moved the serial on, and the state now belongs
            // to someone else; touching it could stop the timer of a newer run.
            if (!_deepRuns.isCurrent(run)) return;
            _deepProgressPoll->stop();
            _deepAnalysing = false;
            // No result returns the screen to idle without a message, unlike the error callback
            // below.
            if (!analysis) {
                _deepProgress = 0;
                emit deepAnalysisChanged();
                return;
            }
            _deepAnalysis = std::move(analysis);
            _deepProgress = 1;
            _deepView = true;
            _refreshBoard();
            emit deepAnalysisChanged();
            emit analysisChanged();
            emit rowsChanged();
            emit selectionChanged();
        },
        [this, run](const QString& error) {
            if (!_deepRuns.isCurrent(run)) return;
            _stopDeepAnalysis();
            emit deepAnalysisChanged();
            emit messageRequested(tr("Derin analiz yapılamadı: ") + error);
        });
    emit deepAnalysisChanged();
}

void AnalysisController::cancelDeepAnalysis() {
    if (!_deepAnalysing) return;
    _stopDeepAnalysis();
    emit deepAnalysisChanged();
}

// Valid positions run from 0, before the first move, to total(), so stepping past either end stays
// there. Loading starts before the signal, so that suggestionsLoading already reads true when the
// screen updates.
void AnalysisController::selectMove(int k) {
    const int s = std::clamp(k, 0, total());
    if (s == _selected) return;
    _selected = s;
    if (_suggestionsShown && s >= 1) _loadSuggestionsFor(s);
    _refreshBoard();
    emit selectionChanged();
}

void AnalysisController::selectChartFraction(double fraction) {
    // One chart value per move record, in order, in either view.
    const qsizetype count = chartValues().size();
    if (count == 0) return;
    const double f = std::clamp(fraction, 0.0, 1.0);
    // Values stand for the positions after moves 1 to count, so the ends of the chart are the
    // first and last move. With 5 values a fraction of 0.6 gives 2.4, rounds to index 2 and
    // selects move 3.
    selectMove(static_cast<int>(std::lround(f * static_cast<double>(count - 1))) + 1);
}

void AnalysisController::runAnalysis() {
    if (_game.isNull() || _analysing || _evaluations) return;
    _analysing = true;
    _progress = 0;
    // The generation is read, not raised: the guard above admits one review at a time, so a new
    // number is needed just when the game changes or the screen closes.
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
    // Replaced before the token is taken, because a source stopped for an earlier game would end
    // this review at once.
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
            // The timer may have stopped before its last reading, so the final count is taken from
            // the results.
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
    // Suggestions can be switched on only after the ordinary review; a deep result alone does not
    // enable them.
    if (!_evaluations) return;
    _suggestionsShown = !_suggestionsShown;
    if (_suggestionsShown && _selected >= 1) _loadSuggestionsFor(_selected);
    _refreshBoard();
    emit selectionChanged();
}

void AnalysisController::_loadSuggestionsFor(int s) {
    if (suggestionsFor(s)) return;
    // Replays s - 1 moves to reach the position in which move s was chosen, so s must be at least
    // 1. For move 10 that is the board after 9 moves.
    const GoGame position = GameAnalyzer::replayTo(_game.game(), s - 1);
    if (position.isOver()) {
        // An empty entry records that there is nothing to suggest, so the lookup above succeeds
        // next time and no work is started.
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
            // Stored under the move it was asked for, which need not be the selected one any more
            // by the time the answer arrives.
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
        _territory = BoardPosition();
        return;
    }
    // Suggestions are about the choice before a move, so the board steps back by one: with move 10
    // selected it shows 9 moves, otherwise 10.
    const int n = (_suggestionsShown && _selected >= 1) ? _selected - 1 : _selected;
    const GoBoard board = _game.game().boardAtMove(n);
    // The ownership estimate describes the final position, so shading any other position with it
    // would be wrong. Suggestion mode is excluded because its board lacks the last move.
    const bool finalOwnership = deepView() && !_suggestionsShown && _selected == total();
    _territory = finalOwnership ? ownersOf(board, _deepAnalysis->finalOwnership) : BoardPosition();
    _board = BoardPosition(board);
}

void AnalysisController::close() { _dropPendingWork(); }

}  // namespace kestrin
