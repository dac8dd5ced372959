// Cold start to the home screen: starts the application exactly as `morvelo` does, with a
// saved local profile, and exits as soon as a frame showing the home screen has been
// presented, printing the milliseconds since main() began. Run under a display (Xvfb):
//   xvfb-run -a build/release/bench/app_startup_probe
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

#include "app_environment.h"
#include "storage/profile_repository.h"

Q_IMPORT_QML_PLUGIN(MorveloPlugin)

namespace {

// The visible item named `name` in the visual tree below `root`, if any.
bool showsItem(const QQuickItem* root, const QString& name) {
    if (!root->isVisible()) return false;
    if (root->objectName() == name) return true;
    for (const QQuickItem* child : root->childItems()) {
        if (showsItem(child, name)) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QTemporaryDir documents;
    const QString folder = documents.filePath(QStringLiteral("kestrin"));
    kestrin::ProfileRepository(kestrin::filesystemPath(folder))
        .save(kestrin::Profile{"Ayşe", kestrin::currentTimestamp()});

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Point the documents folder at the prepared profile before the gate reads it.
    QQmlComponent importer(&engine);
    importer.setData("import Morvelo\nimport QtQml\nQtObject {}", QUrl());
    delete importer.create();
    engine.singletonInstance<kestrin::AppEnvironment*>(qmlTypeId("Morvelo", 1, 0, "AppEnvironment"))
        ->setDocumentsFolder(folder);

    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Morvelo/KestrinApp.qml")));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return 1;
    bool reported = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        if (reported || !showsItem(window->contentItem(), QStringLiteral("greeting"))) return;
        reported = true;
        std::printf("home screen shown after %lld ms\n", static_cast<long long>(sinceMain.elapsed()));
        QCoreApplication::quit();
    });
    return app.exec();
}
