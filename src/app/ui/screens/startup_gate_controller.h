#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

// Decides, once at start and again after every logout, whether the player must first
// choose a nickname or can go straight to the home screen. Without a backend the local
// profile in the documents folder is the identity.
class StartupGateController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString documentsFolder READ documentsFolder WRITE setDocumentsFolder NOTIFY documentsFolderChanged)
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    // The name the home screen greets.
    Q_PROPERTY(QString displayName READ displayName NOTIFY screenChanged)

public:
    enum class Screen { Splash, Nickname, Home };
    Q_ENUM(Screen)

    explicit StartupGateController(QObject* parent = nullptr);

    QString documentsFolder() const { return _documentsFolder; }
    void setDocumentsFolder(const QString& folder);
    Screen screen() const { return _screen; }
    QString displayName() const { return _displayName; }

    // Reads the local profile off the interface thread; only the first call does anything.
    Q_INVOKABLE void start();
    // The nickname screen saved a new profile.
    Q_INVOKABLE void acceptProfile(const QString& displayName);
    // Forgets the profile held here (the file stays), so the nickname screen is shown.
    Q_INVOKABLE void logout();

signals:
    void documentsFolderChanged();
    void screenChanged();

private:
    void _show(Screen screen, const QString& displayName);

    QString _documentsFolder;
    Screen _screen = Screen::Splash;
    QString _displayName;
    bool _started = false;
};

}  // namespace kestrin
