#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

// The settings screen's list of external GTP engines: GNU Go when it is installed, and the
// engines the user adds (a name, a program and its arguments) or removes. Changes are kept
// in the application's preferences at once.
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // One map per engine: name, commandLine (program and arguments as one line) and detected
    // (found on this computer: it cannot be removed).
    Q_PROPERTY(QVariantList engines READ engines NOTIFY enginesChanged)
    // Why the last engine could not be added, else empty.
    Q_PROPERTY(QString addError READ addError NOTIFY addErrorChanged)

public:
    explicit SettingsController(QObject* parent = nullptr);

    QVariantList engines() const { return _engines; }
    QString addError() const { return _addError; }

    // Adds the engine when it is valid; the arguments are split as a command line is (double
    // quotes group words) and never given to a shell. False, with `addError` set, otherwise.
    Q_INVOKABLE bool addEngine(const QString& name, const QString& program, const QString& arguments);
    Q_INVOKABLE void removeEngine(const QString& name);

signals:
    void enginesChanged();
    void addErrorChanged();
    void messageRequested(const QString& text);

private:
    void _reload();
    void _setAddError(const QString& error);

    QVariantList _engines;
    QString _addError;
};

}  // namespace kestrin
