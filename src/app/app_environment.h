#pragma once

#include <filesystem>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

// What the screens need to know about where they run: the application's documents folder
// and whether an online backend is configured. Tests point `documentsFolder` at a temporary
// folder before the first screen reads it.
class AppEnvironment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The "kestrin" folder under the user's documents folder (games in its "games" folder).
    Q_PROPERTY(QString documentsFolder READ documentsFolder WRITE setDocumentsFolder NOTIFY documentsFolderChanged)
    Q_PROPERTY(bool backendConfigured READ backendConfigured CONSTANT)

public:
    explicit AppEnvironment(QObject* parent = nullptr);

    static QString defaultDocumentsFolder();

    QString documentsFolder() const { return _documentsFolder; }
    void setDocumentsFolder(const QString& folder);
    // Whether the process-wide backend client exists (created at start when the build is
    // configured for a project); without it the application works offline under a nickname.
    bool backendConfigured() const;

signals:
    void documentsFolderChanged();

private:
    QString _documentsFolder;
};

// A folder name from the interface as a path for the storage library.
std::filesystem::path filesystemPath(const QString& folder);

}  // namespace kestrin
