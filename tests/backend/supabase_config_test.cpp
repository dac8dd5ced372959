/*
 * Checks which pairs of project URL and publishable key count as a configured backend, first for
 * the build itself and then row by row from a table.
 */
#include "backend/supabase_config.h"

#include <QTest>

using kestrin::SupabaseConfig;

class SupabaseConfigTest : public QObject {
    Q_OBJECT

private slots:
    void plainBuildIsNotConfigured() { QVERIFY(!SupabaseConfig::isConfigured()); }

    // Apart from the empty row, each refused row spoils one value and keeps the other valid, so a
    // wrong result points to a single rule.
    void decidesWhetherABackendExists_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("configured");
        const QString key = QStringLiteral("sb_publishable_abcdefghijklmnopqrstuvwxyz01234");
        QTest::newRow("real values") << "https://abcdefgh.supabase.co" << key << true;
        QTest::newRow("unencrypted scheme") << "http://abcdefgh.supabase.co" << key << false;
        QTest::newRow("template URL") << "https://YOUR-PROJECT.supabase.co" << key << false;
        QTest::newRow("template key") << "https://abcdefgh.supabase.co" << "YOUR-ANON-KEY" << false;
        // URL schemes ignore case by standard, yet this row expects a refusal.
        QTest::newRow("scheme in capitals") << "HTTPS://abcdefgh.supabase.co" << key << false;
        QTest::newRow("empty") << "" << "" << false;
    }

    void decidesWhetherABackendExists() {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(bool, configured);
        QCOMPARE(SupabaseConfig::isConfigured(url, key), configured);
    }
};

QTEST_APPLESS_MAIN(SupabaseConfigTest)
#include "supabase_config_test.moc"
