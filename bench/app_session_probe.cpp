// A whole session in the running application: from the home screen, a timed 19×19 game against
// the computer at level 9 on the game screen, played to two passes by a stand-in for the human
// (the level-1 player, picking on the interface thread), then the game's analysis on the
// analysis screen, and the analysis of its first 200 moves. Prints how long the interface
// thread ever went without serving its event loop while the computer worked, the analysis
// times, and the resident memory. Run under a display (Xvfb):
//   xvfb-run -a -s "-screen 0 1280x800x24" build/app-release/bench/app_session_probe
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

#include "ai/analysis/move_analysis.h"
#include "ai/heuristic_ai.h"
#include "app_probe_support.h"
#include "ui/screens/analysis_controller.h"
#include "ui/screens/local_game_controller.h"
#include "ui/screens/new_game_controller.h"

// The macro refers to the statically linked QML plugin by name, so the linker keeps it and `import
// Morvelo` can be resolved at run time.
Q_IMPORT_QML_PLUGIN(MorveloPlugin)

namespace {

// Tested only on the human's turn. The computer may still answer a pass with a move, so the game
// can run past this count before two passes end it.
constexpr int kMoveLimit = 360;  // the stand-in passes from here on

// "VmRSS" or "VmHWM" of this process, in MiB.
double memoryMiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    // -1 stands for "not known": the file cannot be opened, or no line starts with the key.
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The kernel writes a line such as "VmRSS:   204800 kB". The part after the colon, trimmed
        // and split at the space, gives 204800, and dividing by 1024 gives 200 MiB.
        if (line.startsWith(key)) return line.mid(line.indexOf(':') + 1).trimmed().split(' ')[0].toDouble() / 1024;
    }
    return -1;
}

// The longest time the event loop went unserved while `busy()` held: a 5 ms timer notes the
// gap between its firings.
class StallMeter : public QObject {
public:
    // The timer fires on the thread that creates the meter, so a late firing means that this
    // thread's loop was held up. `busy` runs at each firing and should stay cheap.
    explicit StallMeter(std::function<bool()> busy) : _busy(std::move(busy)) {
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, [this] {
            const qint64 gap = _sinceLast.restart();
            // A gap is charged to the state seen at the firing before it. If `busy()` held at 100
            // ms and the next firing comes at 140 ms, the 40 ms count even when the work ended in
            // between. A gap that began idle is left out. An unhindered loop still reads about 5
            // ms, the timer's own interval.
            if (_wasBusy) _longestMs = std::max(_longestMs, gap);
            _wasBusy = _busy();
        });
        // `restart()` needs a running clock, so this comes before the timer starts.
        _sinceLast.start();
        _timer.start(5);
    }
    qint64 longestMs() const { return _longestMs; }

private:
    std::function<bool()> _busy;
    QTimer _timer;
    QElapsedTimer _sinceLast;
    bool _wasBusy = false;
    qint64 _longestMs = 0;
};

// CPU seconds of every thread of this process so far.
double processCpuSeconds() {
    // User and system time are added over all threads, so the sum can exceed the wall time: two
    // threads busy for 10 s give 20 s.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Yields null for a null page, a page without a `controller` property, or a controller of another
// type, so callers need a single check.
template <typename T>
T* controllerOf(QObject* page) {
    return page ? qobject_cast<T*>(page->property("controller").value<QObject*>()) : nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QTemporaryDir documents;
    QQmlApplicationEngine engine;
    QQuickWindow* window = probe::startApplication(engine, documents);
    if (!window) return 1;

    QQmlComponent opener(&engine);
    // The screens are pushed from QML because `Navigation` and the screen components live there.
    // Untyped QML functions take and return QVariant, which is why the calls below wrap both their
    // arguments and the returned page.
    opener.setData("import QtQuick\nimport Morvelo\n"
                   "Item {\n"
                   "  Component { id: gameScreen; LocalGameScreen {} }\n"
                   "  Component { id: analysisScreen; AnalysisScreen {} }\n"
                   "  function openGame(setup) { return Navigation.push(gameScreen, { setup: setup }) }\n"
                   "  function openAnalysis(game) { return Navigation.push(analysisScreen, { game: game }) }\n"
                   "}",
                   QUrl());
    std::unique_ptr<QObject> screens(opener.create());
    if (!screens) {
        std::fprintf(stderr, "%s\n", qPrintable(opener.errorString()));
        return 1;
    }

    QElapsedTimer clock;
    double cpuAtStart = 0;
    // These two pointers are also the state of the session: no game yet means the home screen, a
    // game without an analysis means playing or just finished.
    kestrin::LocalGameController* game = nullptr;
    kestrin::AnalysisController* analysis = nullptr;
    int analysesDone = 0;
    // Captured by reference, so the meters can exist before the controllers do and follow
    // `analysis` when it is replaced.
    StallMeter gameStalls([&] { return game && game->thinking(); });
    StallMeter analysisStalls([&] { return analysis && analysis->analysing(); });
    const kestrin::HeuristicAi standIn(1);
    int frames = 0;
    // With the threaded render loop this signal comes from the render thread. The context object
    // `app` makes the lambda run on the interface thread, so `frames` needs no lock.
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] { ++frames; });

    const auto openAnalysis = [&](const kestrin::GoGame& analysed) {
        QVariant page;
        QMetaObject::invokeMethod(screens.get(), "openAnalysis", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, QVariant::fromValue(kestrin::GoGameValue(analysed))));
        analysis = controllerOf<kestrin::AnalysisController>(page.value<QObject*>());
        if (!analysis) return QCoreApplication::exit(1);
        // The frame count and both clocks are reset after this call returns, so each analysis gets
        // its own figures.
        analysis->runAnalysis();
        frames = 0;
        clock.restart();
        cpuAtStart = processCpuSeconds();
    };

    QTimer step;
    // Each tick takes at most one step and returns to the event loop, which lets the computer's
    // results and the repaints through. The order of the checks below moves the session from home
    // screen to game, first analysis and second analysis. Polling can add about 10 ms to a
    // measured time.
    QObject::connect(&step, &QTimer::timeout, &app, [&] {
        if (!game) {
            // The game opens only once the home screen's greeting is visible.
            if (!probe::visibleItem(window->contentItem(), QStringLiteral("greeting"))) return;
            kestrin::NewGameController setup;
            setup.setBoardSize(19);
            setup.setAgainstComputer(true);
            setup.setAiLevel(9);
            setup.setTimed(true);
            QVariant page;
            QMetaObject::invokeMethod(screens.get(), "openGame", Q_RETURN_ARG(QVariant, page),
                                      Q_ARG(QVariant, setup.gameArguments(QStringLiteral("Ayşe"))));
            game = controllerOf<kestrin::LocalGameController>(page.value<QObject*>());
            if (!game) QCoreApplication::exit(1);
            clock.start();
            return;
        }
        if (game->running()) {
            if (!game->humanTurn() || game->thinking()) return;
            const kestrin::GoGame& position = *game->game();
            const kestrin::AiMove move = standIn.chooseMove(position, position.currentPlayer());
            // Answering the computer's pass with a pass makes two in a row, which ends the game.
            // The emptiness check must come first, since `back()` on an empty list is undefined.
            const bool computerPassed = !position.moves().empty() && position.moves().back().isPass();
            if (move.isPass() || computerPassed || game->moveCount() >= kMoveLimit) {
                game->pass();
            } else {
                // The coordinates are dereferenced only here, after a pass has been ruled out.
                game->tapPoint(*move.x, *move.y);
            }
            return;
        }
        // Reached once, on the first tick after the game ends, because `openAnalysis` then sets
        // `analysis`.
        if (!analysis) {
            std::printf("game: %d moves, %.1f s, %s\n", game->moveCount(), clock.elapsed() / 1000.0,
                        qPrintable(game->statusText()));
            std::printf("longest interface-thread stall while the computer thought: %lld ms\n",
                        static_cast<long long>(gameStalls.longestMs()));
            std::printf("resident memory after the game: %.0f MiB\n", memoryMiB("VmRSS"));
            return openAnalysis(*game->game());
        }
        if (analysis->analysing() || !analysis->analysed()) return;
        const double seconds = clock.elapsed() / 1000.0;
        const double cpuSeconds = processCpuSeconds() - cpuAtStart;
        // The first completion makes the count 1 and opens the 200-move analysis; the second makes
        // it 2 and falls through to the last report and the exit.
        if (++analysesDone == 1) {
            std::printf("analysis of the whole game from the screen: %.1f s (process CPU %.1f s), "
                        "%d frames presented meanwhile\n",
                        seconds, cpuSeconds, frames);
            std::printf("longest interface-thread stall during the analysis: %lld ms\n",
                        static_cast<long long>(analysisStalls.longestMs()));
            std::printf("resident memory after the analysis: %.0f MiB (peak %.0f MiB)\n", memoryMiB("VmRSS"),
                        memoryMiB("VmHWM"));
            return openAnalysis(kestrin::GameAnalyzer::replayTo(*game->game(), 200));
        }
        std::printf("analysis of its first 200 moves from the screen: %.1f s (process CPU %.1f s), "
                    "%d frames presented meanwhile\n",
                    seconds, cpuSeconds, frames);
        QCoreApplication::quit();
    });
    step.start(10);
    return app.exec();
}
