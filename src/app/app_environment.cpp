/*
 * Supplies the default documents folder, announces changes to it, reports whether a backend client
 * exists, and converts folder names to filesystem paths.
 */
#include "app_environment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "backend/backend_client.h"

namespace kestrin {

AppEnvironment::AppEnvironment(QObject* parent)
    : QObject(parent), _documentsFolder(defaultDocumentsFolder()) {}

QString AppEnvironment::defaultDocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::toNativeSeparators(QDir(documents).filePath(QStringLiteral("kestrin")));
}

bool AppEnvironment::backendConfigured() const {
    return BackendClient::instance() != nullptr;
}

void AppEnvironment::setDocumentsFolder(const QString& folder) {
    // Setting the same folder again emits nothing, so bindings are not re-evaluated needlessly.
    if (folder == _documentsFolder) return;
    _documentsFolder = folder;
    emit documentsFolderChanged();
}

std::filesystem::path filesystemPath(const QString& folder) {
#ifdef Q_OS_WIN
    // Wide characters keep names that the local Windows code page cannot express.
    return std::filesystem::path(folder.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(folder).toStdString());
#endif
}

}  // namespace kestrin
