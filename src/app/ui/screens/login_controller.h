#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

// The nickname screen of the offline path: validates the nickname and saves it as the local
// profile before handing it on.
class LoginController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString documentsFolder READ documentsFolder WRITE setDocumentsFolder NOTIFY documentsFolderChanged)
    // Shown under the field; empty when there is nothing to say.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit LoginController(QObject* parent = nullptr);

    QString documentsFolder() const { return _documentsFolder; }
    void setDocumentsFolder(const QString& folder);
    QString errorText() const { return _errorText; }
    bool busy() const { return _busy; }

    // Saves the trimmed nickname with the current time; `ready` follows a successful save.
    // A blank nickname or a failed save sets `errorText` and keeps the screen as it is.
    Q_INVOKABLE void submit(const QString& nickname);

signals:
    void documentsFolderChanged();
    void errorTextChanged();
    void busyChanged();
    void ready(const QString& displayName);

private:
    void _setErrorText(const QString& text);
    void _setBusy(bool busy);

    QString _documentsFolder;
    QString _errorText;
    bool _busy = false;
};

}  // namespace kestrin
