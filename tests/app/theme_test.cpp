// The theme follows the system's light or dark setting, with a cross-fade.
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QtTest>

#include "theme/app_theme.h"

using namespace kestrin;

namespace {

// Swaps the application-wide palette and checks that AppTheme takes dark or light from it, signals
// a switch at once and lets its colours catch up gradually; ColorScheme::blend is checked on its
// own. The palette is shared by the whole process, so init() puts the starting one back before
// each case.
QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    return palette;
}

}  // namespace

class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::setPalette(_light); }

    void startsWithTheSystemSetting() {
        {
            AppTheme theme;
            QVERIFY(!theme.dark());
            QCOMPARE(theme.colors(), ColorScheme::light());
        }
        QGuiApplication::setPalette(darkPalette());
        // The first theme is gone by now, so this one has to read the dark palette at construction
        // instead of being told of a change.
        AppTheme theme;
        QVERIFY(theme.dark());
        QCOMPARE(theme.colors(), ColorScheme::dark());
    }

    void followsChangesWithAFade() {
        AppTheme theme;
        QSignalSpy darkChanges(&theme, &AppTheme::darkChanged);

        QGuiApplication::setPalette(darkPalette());
        QCOMPARE(darkChanges.count(), 1);
        QVERIFY(theme.dark());
        QCOMPARE(theme.colors(), ColorScheme::light());  // the fade has not run yet
        QTRY_VERIFY(theme.colors() == ColorScheme::dark());

        QGuiApplication::setPalette(_light);
        QVERIFY(!theme.dark());
        QTRY_VERIFY(theme.colors() == ColorScheme::light());
        QCOMPARE(darkChanges.count(), 2);
    }

    void unrelatedPaletteChangesKeepTheTheme() {
        AppTheme theme;
        QSignalSpy darkChanges(&theme, &AppTheme::darkChanged);
        QPalette tinted = _light;
        tinted.setColor(QPalette::Highlight, Qt::red);
        QGuiApplication::setPalette(tinted);
        QCOMPARE(darkChanges.count(), 0);
    }

    void blendMixesEveryRole() {
        // Halfway, the surface's red is (255 + 24 + 1) / 2 = 140: the exact middle is 139.5, and
        // the added 1 rounds it up.
        const ColorScheme half = ColorScheme::blend(ColorScheme::light(), ColorScheme::dark(), 0.5);
        QCOMPARE(ColorScheme::blend(ColorScheme::light(), ColorScheme::dark(), 0), ColorScheme::light());
        QCOMPARE(ColorScheme::blend(ColorScheme::light(), ColorScheme::dark(), 1), ColorScheme::dark());
        // surface: #fff8f4 → #18120c
        QCOMPARE(half.surface.red(), (0xff + 0x18 + 1) / 2);
        QCOMPARE(half.scrim, QColor(Qt::black));
    }

private:
    // Captured when the test object is built, after QTEST_MAIN has created the application. The
    // cases rely on this starting palette being a light one.
    const QPalette _light = QGuiApplication::palette();
};

QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
