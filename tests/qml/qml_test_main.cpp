// Runs the tst_*.qml files of this folder against the application's QML module, with a
// small "MorveloTest" module for what QML cannot do alone: temporary documents folders and
// switching the system between light and dark.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(MorveloPlugin)

class TestSupport : public QObject {
    Q_OBJECT

public:
    // A fresh, empty folder that lives until the test run ends.
    Q_INVOKABLE QString newDocumentsFolder() {
        _folders.push_back(std::make_unique<QTemporaryDir>());
        return QDir(_folders.back()->path()).filePath(QStringLiteral("kestrin"));
    }

    Q_INVOKABLE bool fileExists(const QString& path) const { return QFile::exists(path); }

    Q_INVOKABLE void writeFile(const QString& path, const QString& text) const {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
    }

    Q_INVOKABLE QString readFile(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    Q_INVOKABLE void setSystemDark(bool dark) {
        if (!dark) {
            QGuiApplication::setPalette(_light);
            return;
        }
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        palette.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
        QGuiApplication::setPalette(palette);
    }

private:
    std::vector<std::unique_ptr<QTemporaryDir>> _folders;
    const QPalette _light = QGuiApplication::palette();
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // Preferences (the external engines) go to a throwaway folder, never the user's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, _preferences.path());
        _support = std::make_unique<TestSupport>();
        qmlRegisterSingletonInstance("MorveloTest", 1, 0, "TestSupport", _support.get());
    }

    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }

private:
    QTemporaryDir _preferences;
    std::unique_ptr<TestSupport> _support;
};

QUICK_TEST_MAIN_WITH_SETUP(app_qml_tests, Setup)

#include "qml_test_main.moc"
