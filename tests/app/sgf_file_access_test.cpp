// Reading and writing the SGF files chosen in the file dialogs.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "sgf_file_access.h"

using namespace kestrin;

// Checks that SgfFileAccess builds .sgf names, carries text to disk and back unchanged, and
// reports each failure through its failed signal. The file tests attach their signal spies before
// calling read or write, then let QTRY_COMPARE process events until the expected signal has
// arrived. Qt Test runs a test with a matching _data method once per row. Every file test makes
// its own temporary folder, so no files are shared between them.
class SgfFileAccessTest : public QObject {
    Q_OBJECT

private slots:
    void suggestedFileName_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("no extension") << "morvelo-abc" << "morvelo-abc.sgf";
        QTest::newRow("already .sgf") << "oyun.sgf" << "oyun.sgf";
        // The ending is matched without regard to case and the given spelling is kept; "oyunsgf"
        // below still gets ".sgf" because the dot is part of the match.
        QTest::newRow("capitalised .SGF") << "OYUN.SgF" << "OYUN.SgF";
        QTest::newRow("other extension") << "oyun.txt" << "oyun.txt.sgf";
        QTest::newRow("sgf without the dot") << "oyunsgf" << "oyunsgf.sgf";
    }

    void suggestedFileName() {
        QFETCH(QString, given);
        QFETCH(QString, suggested);
        QCOMPARE(SgfFileAccess::suggestedFileName(given), suggested);
    }

    void writeThenReadKeepsTheText() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("oyun.sgf"));
        // Letters outside ASCII make the round trip fail if writing and reading disagree on the
        // encoding.
        const QString text = QStringLiteral("(;GM[1]PB[Ayşe]PW[Çağrı]C[ğüşıöç — ☯])");
        SgfFileAccess files;
        QSignalSpy written(&files, &SgfFileAccess::written);
        QSignalSpy read(&files, &SgfFileAccess::readFinished);
        QSignalSpy failed(&files, &SgfFileAccess::failed);

        files.write(QUrl::fromLocalFile(path), text);
        // The read below must not start before the write has finished, or it could find no file or
        // only part of it.
        QTRY_COMPARE(written.count(), 1);
        QCOMPARE(written.first().first().toString(), QDir::toNativeSeparators(path));

        files.read(QUrl::fromLocalFile(path));
        QTRY_COMPARE(read.count(), 1);
        QCOMPARE(read.first().first().toString(), text);
        QCOMPARE(failed.count(), 0);
    }

    void failures_data() {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("missing file") << QByteArray() << "Dosya açılamadı: ";
        // The bytes 0xFF and 0xFE never occur in valid UTF-8.
        QTest::newRow("not UTF-8") << QByteArray("(;C[\xff\xfe])") << "Dosya geçerli bir UTF-8 metni değil.";
        // One byte over the limit, in plain ASCII, so the size alone is the reason for refusal.
        QTest::newRow("too large") << QByteArray(SgfFileAccess::kMaxFileBytes + 1, 'a')
                                   << "Dosya çok büyük";
    }

    void failures() {
        QFETCH(QByteArray, content);
        QFETCH(QString, messageStart);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("girdi.sgf"));
        if (!content.isEmpty()) {
            // Leaving this block closes the file, which flushes the content to disk before the
            // read.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        SgfFileAccess files;
        QSignalSpy read(&files, &SgfFileAccess::readFinished);
        QSignalSpy failed(&files, &SgfFileAccess::failed);
        files.read(QUrl::fromLocalFile(path));
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY2(failed.first().first().toString().startsWith(messageStart),
                 qPrintable(failed.first().first().toString()));
        QCOMPARE(read.count(), 0);
    }

    void writingIntoAMissingFolderFails() {
        QTemporaryDir dir;
        SgfFileAccess files;
        QSignalSpy written(&files, &SgfFileAccess::written);
        QSignalSpy failed(&files, &SgfFileAccess::failed);
        // QTemporaryDir creates only its own folder, so "yok" does not exist and write is expected
        // to fail, not create it.
        files.write(QUrl::fromLocalFile(dir.filePath(QStringLiteral("yok/oyun.sgf"))), QStringLiteral("(;)"));
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(failed.first().first().toString().startsWith(QStringLiteral("Dosya yazılamadı: ")));
        QCOMPARE(written.count(), 0);
    }
};

QTEST_MAIN(SgfFileAccessTest)
#include "sgf_file_access_test.moc"
