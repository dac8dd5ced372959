#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "async_work.h"

namespace kestrin {

struct ProfileRow;

// The home screen: greets the player, decides which menu entries exist and, with a backend,
// shows the account's rating badge.
class HomeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY nameChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY nameChanged)
    // Online entries ("Sohbet Odası", the rating badge) exist only with a configured backend.
    Q_PROPERTY(bool backendConfigured READ backendConfigured WRITE setBackendConfigured NOTIFY backendConfiguredChanged)
    // "<rating> puan · <rated games> dereceli oyun"; empty (no badge) while it is being fetched
    // and when there is no profile row.
    Q_PROPERTY(QString ratingBadge READ ratingBadge NOTIFY ratingBadgeChanged)
    // True from refreshRating() until its answer (a row or a failure) has arrived.
    Q_PROPERTY(bool ratingPending READ ratingPending NOTIFY ratingBadgeChanged)

public:
    explicit HomeController(QObject* parent = nullptr);

    // The avatar letters: "?" for a blank name, the first letter of a single word, else the
    // first letters of the first and the last word; upper-cased.
    static QString initialsOf(const QString& name);

    QString name() const { return _name; }
    void setName(const QString& name);
    QString initials() const { return initialsOf(_name); }
    QString greeting() const { return QStringLiteral("Merhaba, ") + _name; }
    bool backendConfigured() const { return _backendConfigured; }
    void setBackendConfigured(bool configured);
    QString ratingBadge() const { return _ratingBadge; }
    bool ratingPending() const { return _ratingPending; }

    // Fetches the profile row (creating it under the greeted name when missing) for the badge;
    // called whenever the home screen is shown. Nothing without a backend; an answer to an
    // earlier call is dropped.
    Q_INVOKABLE void refreshRating();
    // Shows the badge of `profile`.
    void showProfile(const ProfileRow& profile);

signals:
    void nameChanged();
    void backendConfiguredChanged();
    void ratingBadgeChanged();

private:
    void _setRatingBadge(const QString& badge, bool pending);

    QString _name;
    bool _backendConfigured = false;
    QString _ratingBadge;
    bool _ratingPending = false;
    RequestSerial _ratingRequests;
};

}  // namespace kestrin
