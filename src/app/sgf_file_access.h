#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

// Reads and writes the SGF files chosen in the file dialogs of `SgfFileIo` (QML), off the
// interface thread. Each call finishes with exactly one of its result signals or `failed`.
class SgfFileAccess : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    // Larger files are refused rather than read into memory.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

    explicit SgfFileAccess(QObject* parent = nullptr);

    // `fileName` with ".sgf" appended unless it already ends so, in any capitalisation.
    Q_INVOKABLE static QString suggestedFileName(const QString& fileName);
    // The suggested file in the user's documents folder, for the save dialog.
    Q_INVOKABLE static QUrl suggestedFileUrl(const QString& fileName);
    // The user's documents folder, where both dialogs start.
    Q_INVOKABLE static QUrl documentsFolderUrl();
    // The local path of a file URL from a dialog, in the platform's notation.
    Q_INVOKABLE static QString localPath(const QUrl& file);
    // The file's name without its folder, for questions about it.
    Q_INVOKABLE static QString fileName(const QUrl& file);
    // Whether something already exists at the file's place (asked before overwriting it).
    Q_INVOKABLE static bool exists(const QUrl& file);

    // Replaces the file's content with the UTF-8 bytes of `text`, atomically.
    Q_INVOKABLE void write(const QUrl& file, const QString& text);
    Q_INVOKABLE void read(const QUrl& file);

    // The blocking forms; both throw std::runtime_error with a Turkish message.
    static void writeText(const QString& path, const QString& text);
    static QString readText(const QString& path);

signals:
    void written(const QString& path);
    void readFinished(const QString& text);
    void failed(const QString& message);
};

// Turkish for the two labels of Qt's own file dialog (drawn where the desktop offers none)
// that Qt's Turkish catalogue leaves in English. Installed after that catalogue.
class FileDialogTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};

}  // namespace kestrin
