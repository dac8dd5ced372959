#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

// The home screen: greets the player and decides which menu entries exist.
class HomeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY nameChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY nameChanged)
    // Online entries ("Sohbet Odası", the rating badge) exist only with a configured backend.
    Q_PROPERTY(bool backendConfigured READ backendConfigured WRITE setBackendConfigured NOTIFY backendConfiguredChanged)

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

signals:
    void nameChanged();
    void backendConfiguredChanged();

private:
    QString _name;
    bool _backendConfigured = false;
};

}  // namespace kestrin
