#pragma once

#include <map>
#include <optional>
#include <stop_token>
#include <vector>

#include <QObject>
#include <QTimer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "ai/analysis/move_analysis.h"
#include "ai/heuristic_ai.h"
#include "async_work.h"
#include "engine/deep_analysis.h"
#include "ui/screens/game_values.h"
#include "ui/widgets/board_position.h"

namespace kestrin {

// The analysis screen: steps through a game, runs the computer's review of every move,
// and shows the played and preferred points, the estimated losses, the score curve and, on
// request, ranked suggestions for the position before a move. Beside that review, a deep
// analysis by the strong engine gives each move's loss in win rate and in points, the
// engine's choice and the final position's ownership, shown in a view of its own. It never
// changes the game.
class AnalysisController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrin::GoGameValue game READ game WRITE setGame NOTIFY gameChanged)
    Q_PROPERTY(int total READ total NOTIFY gameChanged)
    Q_PROPERTY(int selected READ selected NOTIFY selectionChanged)
    Q_PROPERTY(bool analysing READ analysing NOTIFY analysisChanged)
    Q_PROPERTY(int progress READ progress NOTIFY analysisChanged)
    Q_PROPERTY(bool analysed READ analysed NOTIFY analysisChanged)
    Q_PROPERTY(QString analyseButtonText READ analyseButtonText NOTIFY analysisChanged)
    Q_PROPERTY(bool suggestionsShown READ suggestionsShown NOTIFY selectionChanged)
    Q_PROPERTY(bool suggestionsLoading READ suggestionsLoading NOTIFY selectionChanged)
    Q_PROPERTY(QString suggestionToggleTip READ suggestionToggleTip NOTIFY selectionChanged)
    Q_PROPERTY(kestrin::BoardPosition board READ board NOTIFY selectionChanged)
    // Point index → colour of its ring.
    Q_PROPERTY(QVariantMap markers READ markers NOTIFY selectionChanged)
    // "Hamle s öncesi — Siyah oynayacak" in suggestion mode at s ≥ 1, else empty.
    Q_PROPERTY(QString suggestionCaption READ suggestionCaption NOTIFY selectionChanged)
    // The four-colour legend of suggestions; hidden while the list for s is still loading.
    Q_PROPERTY(bool suggestionLegendVisible READ suggestionLegendVisible NOTIFY selectionChanged)
    Q_PROPERTY(bool showPlayedLegend READ showPlayedLegend NOTIFY selectionChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY selectionChanged)
    // One map per row of the move list: number, title, subtitle, badge ("plain", "mistake",
    // "blunder"), selected.
    Q_PROPERTY(QVariantList moveRows READ moveRows NOTIFY rowsChanged)
    // The score after each analysed move, black − (white + komi); in the deep view Black's
    // expected margin after each move.
    Q_PROPERTY(QVariantList chartValues READ chartValues NOTIFY analysisChanged)
    // The score chart has values to show in the current view.
    Q_PROPERTY(bool chartShown READ chartShown NOTIFY analysisChanged)
    // The owners of the final position in the deep view at the last move; null otherwise.
    Q_PROPERTY(kestrin::BoardPosition territory READ territory NOTIFY selectionChanged)

    Q_PROPERTY(bool deepAnalysing READ deepAnalysing NOTIFY deepAnalysisChanged)
    Q_PROPERTY(bool deepAnalysed READ deepAnalysed NOTIFY deepAnalysisChanged)
    // 0–1 while the deep analysis runs.
    Q_PROPERTY(double deepProgress READ deepProgress NOTIFY deepAnalysisChanged)
    Q_PROPERTY(QString deepProgressText READ deepProgressText NOTIFY deepAnalysisChanged)
    // The deep analysis's results are the ones shown (move list, markers, chart).
    Q_PROPERTY(bool deepView READ deepView WRITE setDeepView NOTIFY deepAnalysisChanged)
    // "Son konum tahmini: …" once the deep analysis has completed.
    Q_PROPERTY(QString ownershipSummary READ ownershipSummary NOTIFY deepAnalysisChanged)

public:
    static constexpr int kAnalysisLevel = 4;

    explicit AnalysisController(QObject* parent = nullptr);
    ~AnalysisController() override;

    GoGameValue game() const { return _game; }
    void setGame(const GoGameValue& game);
    int total() const;
    int selected() const { return _selected; }
    bool analysing() const { return _analysing; }
    int progress() const { return _progress; }
    bool analysed() const { return _evaluations.has_value(); }
    QString analyseButtonText() const;
    bool suggestionsShown() const { return _suggestionsShown; }
    bool suggestionsLoading() const { return _suggestionsLoading; }
    QString suggestionToggleTip() const;
    BoardPosition board() const { return _board; }
    QVariantMap markers() const;
    QString suggestionCaption() const;
    bool suggestionLegendVisible() const;
    bool showPlayedLegend() const;
    QString positionText() const;
    QVariantList moveRows() const;
    QVariantList chartValues() const;
    bool chartShown() const;
    BoardPosition territory() const { return _territory; }
    bool deepAnalysing() const { return _deepAnalysing; }
    bool deepAnalysed() const { return _deepAnalysis.has_value(); }
    double deepProgress() const { return _deepProgress; }
    QString deepProgressText() const;
    bool deepView() const { return _deepView && _deepAnalysis; }
    void setDeepView(bool deep);
    QString ownershipSummary() const;

    const std::optional<engine::DeepAnalysis>& deepAnalysis() const { return _deepAnalysis; }
    // The budget and seed of the deep analysis; tests use a small budget.
    void setDeepAnalysisOptions(const engine::DeepAnalysisOptions& options) { _deepOptions = options; }

    const std::optional<std::vector<MoveEvaluation>>& evaluations() const { return _evaluations; }
    // The cached suggestions for move s, when loaded.
    const std::vector<ScoredMove>* suggestionsFor(int s) const;

    Q_INVOKABLE void selectMove(int k);
    Q_INVOKABLE void stepBy(int d) { selectMove(_selected + d); }
    Q_INVOKABLE void jumpToStart() { selectMove(0); }
    Q_INVOKABLE void jumpToEnd() { selectMove(total()); }
    Q_INVOKABLE void runAnalysis();
    // Starts the deep analysis; once it completes its view is shown.
    Q_INVOKABLE void runDeepAnalysis();
    // Stops the deep analysis; nothing of it is kept.
    Q_INVOKABLE void cancelDeepAnalysis();
    Q_INVOKABLE void toggleSuggestions();
    // A tap on the score chart at this fraction of its width.
    Q_INVOKABLE void selectChartFraction(double fraction);
    // The screen is closing: the review stops and results that arrive later are dropped.
    Q_INVOKABLE void close();

    // "Siyah"/"Beyaz" by the colour of move s; empty for s < 1.
    QString _moverLabel(int s) const;

signals:
    void gameChanged();
    void selectionChanged();
    void analysisChanged();
    void rowsChanged();
    void deepAnalysisChanged();
    void messageRequested(const QString& text);

private:
    void _loadSuggestionsFor(int s);
    void _refreshBoard();
    // Stops the running reviews and drops every answer still on its way.
    void _dropPendingWork();
    void _stopDeepAnalysis();
    struct PlayedAndBest {
        std::optional<Point> played;
        std::optional<Point> best;
    };
    // The played and the preferred point of move s in the review shown; none before a review.
    PlayedAndBest _playedAndBest(int s) const;
    QVariantList _deepMoveRows() const;

    GoGameValue _game;
    int _selected = 0;
    bool _analysing = false;
    int _progress = 0;
    std::optional<std::vector<MoveEvaluation>> _evaluations;
    bool _suggestionsShown = false;
    bool _suggestionsLoading = false;
    std::map<int, std::vector<ScoredMove>> _suggestionCache;
    BoardPosition _board;
    // Bumped when the game is replaced and on close, so that late results are dropped.
    quint64 _generation = 0;
    std::stop_source _reviewStop;
    QTimer* _progressPoll;

    engine::DeepAnalysisOptions _deepOptions;
    std::optional<engine::DeepAnalysis> _deepAnalysis;
    bool _deepAnalysing = false;
    double _deepProgress = 0;
    bool _deepView = false;
    BoardPosition _territory;
    // Bumped by every start, cancel and close of the deep analysis.
    RequestSerial _deepRuns;
    std::stop_source _deepStop;
    QTimer* _deepProgressPoll;
};

}  // namespace kestrin
