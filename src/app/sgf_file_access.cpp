/*
 * Turns the file URLs chosen in dialogs into native paths and moves UTF-8 text to and from them.
 * The invokable `read` and `write` resolve the path first, then give the blocking `readText` and
 * `writeText` to `runInBackground`, whose callbacks emit the signals.
 */
#include "sgf_file_access.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include "async_work.h"

namespace kestrin {

namespace {

// `toStdString` encodes as UTF-8, so the Turkish letters survive in `what()` only if the catcher
// decodes them as UTF-8.
[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

}  // namespace

SgfFileAccess::SgfFileAccess(QObject* parent) : QObject(parent) {}

QString SgfFileAccess::suggestedFileName(const QString& fileName) {
    // "game.SGF" stays as it is, while "game.txt" becomes "game.txt.sgf".
    if (fileName.endsWith(QStringLiteral(".sgf"), Qt::CaseInsensitive)) return fileName;
    return fileName + QStringLiteral(".sgf");
}

QUrl SgfFileAccess::suggestedFileUrl(const QString& fileName) {
    const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return QUrl::fromLocalFile(documents.filePath(suggestedFileName(fileName)));
}

QUrl SgfFileAccess::documentsFolderUrl() {
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString SgfFileAccess::fileName(const QUrl& file) {
    return QFileInfo(localPath(file)).fileName();
}

bool SgfFileAccess::exists(const QUrl& file) {
    return QFileInfo::exists(localPath(file));
}

QString SgfFileAccess::localPath(const QUrl& file) {
    // `toLocalFile` gives an empty string for a URL that isn't local, so such a URL keeps its
    // whole text instead.
    return QDir::toNativeSeparators(file.isLocalFile() ? file.toLocalFile() : file.toString());
}

void SgfFileAccess::writeText(const QString& path, const QString& text) {
    // The bytes go to a temporary file until `commit`; leaving earlier discards it and keeps the
    // old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) fail(QStringLiteral("Dosya yazılamadı: ") + file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("Dosya yazılamadı: ") + file.errorString());
}

QString SgfFileAccess::readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("Dosya açılamadı: ") + file.errorString());
    if (file.size() > kMaxFileBytes) fail(QStringLiteral("Dosya çok büyük (en fazla 8 MB)."));
    // One byte past the limit is requested so a file that grew after the size check is still
    // caught: 8388608 bytes pass, 8388609 fail.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) fail(QStringLiteral("Dosya çok büyük (en fazla 8 MB)."));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding runs on the conversion to QString, so `hasError` means something only after this
    // line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) fail(QStringLiteral("Dosya geçerli bir UTF-8 metni değil."));
    return text;
}

QString FileDialogTexts::translate(const char* context, const char* sourceText, const char*, int) const {
    if (qstrcmp(context, "FileDialog") != 0) return {};
    if (qstrcmp(sourceText, "File name") == 0) return QStringLiteral("Dosya adı");
    if (qstrcmp(sourceText, "Filter") == 0) return QStringLiteral("Dosya türü");
    // A null string lets Qt ask the translators installed earlier.
    return {};
}

void SgfFileAccess::write(const QUrl& file, const QString& text) {
    const QString path = localPath(file);
    runInBackground(
        this, [path, text] { writeText(path, text); },
        [this, path] { emit written(path); },
        [this](const QString& message) { emit failed(message); });
}

void SgfFileAccess::read(const QUrl& file) {
    const QString path = localPath(file);
    runInBackground(
        this, [path] { return readText(path); },
        [this](const QString& text) { emit readFinished(text); },
        [this](const QString& message) { emit failed(message); });
}

}  // namespace kestrin
