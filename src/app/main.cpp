#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include "ui/widgets/logo_mark.h"

Q_IMPORT_QML_PLUGIN(MorveloPlugin)

int main(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    // Let the platform palette follow the system's dark mode, so the theme can follow it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "windows:darkmode=2");
#endif
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Morvelo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Morvelo"));
    QGuiApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(kestrin::LogoMark::image(256))));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Every text is a Turkish literal; numbers and dates use the one declared locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Morvelo/KestrinApp.qml")));
    return app.exec();
}
