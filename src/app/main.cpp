#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>

#include "backend/auth_service.h"
#include "sgf_file_access.h"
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
    // Every text of ours is a Turkish literal and our numbers never go through a locale; what
    // Qt writes itself (the file dialogs drawn by Qt, standard buttons, dates) speaks Turkish
    // too, from Qt's own translations when they are installed.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QLocale::setDefault(turkish);
    QTranslator qtTexts;
    if (qtTexts.load(turkish, QStringLiteral("qt"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    kestrin::FileDialogTexts fileDialogTexts;
    QCoreApplication::installTranslator(&fileDialogTexts);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    // The first screen needs the backend client and the session of the last run; a failure
    // to initialise leaves the account screen to say what is wrong.
    const auto loadFirstScreen = [&engine] { engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Morvelo/KestrinApp.qml"))); };
    kestrin::AuthService::ensureInitialized()
        .then(&app, loadFirstScreen)
        .onFailed(&app, loadFirstScreen);
    return app.exec();
}
