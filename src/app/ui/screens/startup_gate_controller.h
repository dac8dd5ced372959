#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

// Decides, once at start and again after every logout, whether the player must first
// identify or can go straight to the home screen. With a backend client the account is the
// identity: a session kept from an earlier run, else the remembered login tried once, silently;
// otherwise the account screen. Without one the local profile in the documents folder is the
// identity (the nickname screen when there is none).
class StartupGateController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString documentsFolder READ documentsFolder WRITE setDocumentsFolder NOTIFY documentsFolderChanged)
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    // The name the home screen greets.
    Q_PROPERTY(QString displayName READ displayName NOTIFY screenChanged)

public:
    enum class Screen { Splash, Nickname, Account, Home };
    Q_ENUM(Screen)

    explicit StartupGateController(QObject* parent = nullptr);

    QString documentsFolder() const { return _documentsFolder; }
    void setDocumentsFolder(const QString& folder);
    Screen screen() const { return _screen; }
    QString displayName() const { return _displayName; }

    // Makes the first decision; only the first call does anything.
    Q_INVOKABLE void start();
    // The nickname screen saved a new profile.
    Q_INVOKABLE void acceptProfile(const QString& displayName);
    // The account screen signed somebody in.
    Q_INVOKABLE void acceptSignIn();
    // With a backend: signs out, forgets the remembered login, then shows the account screen.
    // Without: forgets the profile held here (the file stays), so the nickname screen is shown.
    Q_INVOKABLE void logout();

signals:
    void documentsFolderChanged();
    void screenChanged();

private:
    void _startOffline();
    void _startOnline();
    // Home for the signed-in account (named "Oyuncu" when it has no name), else the account screen.
    void _showAccountState();
    void _show(Screen screen, const QString& displayName);

    QString _documentsFolder;
    Screen _screen = Screen::Splash;
    QString _displayName;
    bool _started = false;
};

}  // namespace kestrin
