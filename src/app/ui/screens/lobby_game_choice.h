#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

// What the lobby's game dialogs ask (an invitation, an open challenge): the mode, the board
// size and the options, with the rules that tie them together. Ranked is possible only for
// standard Go on 19×19; choosing another size or the card variant turns it off, and the card
// variant has no one-colour display either. Privacy concerns only invitations.
class LobbyGameChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int boardSize READ boardSize NOTIFY changed)
    Q_PROPERTY(bool varkande READ varkande NOTIFY changed)
    Q_PROPERTY(bool ranked READ ranked WRITE setRanked NOTIFY changed)
    Q_PROPERTY(bool isPrivate READ isPrivate WRITE setPrivate NOTIFY changed)
    Q_PROPERTY(bool oneColor READ oneColor WRITE setOneColor NOTIFY changed)
    // The ranked switch can be turned on.
    Q_PROPERTY(bool rankedAvailable READ rankedAvailable NOTIFY changed)
    Q_PROPERTY(QString rankedSubtitle READ rankedSubtitle NOTIFY changed)

public:
    using QObject::QObject;

    int boardSize() const { return _boardSize; }
    bool varkande() const { return _varkande; }
    bool ranked() const { return _ranked; }
    bool isPrivate() const { return _private; }
    bool oneColor() const { return _oneColor; }
    bool rankedAvailable() const { return !_varkande && _boardSize == 19; }
    QString rankedSubtitle() const;

    // Ignored where ranked play is not possible.
    void setRanked(bool ranked);
    void setPrivate(bool isPrivate);
    // Ignored for the card variant.
    void setOneColor(bool oneColor);

    // Back to the start: 19×19 standard Go, every option off.
    Q_INVOKABLE void reset();
    // 9, 13 or 19; any other size is ignored.
    Q_INVOKABLE void chooseSize(int size);
    // The card variant (true) or standard Go (false).
    Q_INVOKABLE void chooseVarkande(bool varkande);

signals:
    void changed();

private:
    int _boardSize = 19;
    bool _varkande = false;
    bool _ranked = false;
    bool _private = false;
    bool _oneColor = false;
};

}  // namespace kestrin
