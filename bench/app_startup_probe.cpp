// Cold start to the home screen: starts the application exactly as `morvelo` does, with a
// saved local profile, and exits as soon as a frame showing the home screen has been
// presented, printing the milliseconds since main() began. Run under a display (Xvfb):
//   xvfb-run -a build/release/bench/app_startup_probe
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

#include "app_probe_support.h"

Q_IMPORT_QML_PLUGIN(MorveloPlugin)

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    QGuiApplication app(argc, argv);
    QTemporaryDir documents;
    QQmlApplicationEngine engine;
    QQuickWindow* window = probe::startApplication(engine, documents);
    if (!window) return 1;
    bool reported = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        if (reported || !probe::visibleItem(window->contentItem(), QStringLiteral("greeting"))) return;
        reported = true;
        std::printf("home screen shown after %lld ms\n", static_cast<long long>(sinceMain.elapsed()));
        QCoreApplication::quit();
    });
    return app.exec();
}
