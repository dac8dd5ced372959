/*
 * Supplies the light and dark colour schemes and fades between them when the system's brightness
 * changes. A palette or theme event reaches the application-wide filter, `_followSystem` compares
 * the new brightness with `_dark`, and on a difference it saves the shown colours and starts the
 * animation. Each animation step then blends from that saved scheme towards the one `_dark`
 * selects and announces the result.
 */
#include "theme/app_theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace kestrin {

namespace {

// Every role, for blending field by field.
constexpr QColor ColorScheme::* kRoles[] = {
    &ColorScheme::primary, &ColorScheme::onPrimary, &ColorScheme::primaryContainer,
    &ColorScheme::onPrimaryContainer, &ColorScheme::secondary, &ColorScheme::onSecondary,
    &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer,
    &ColorScheme::tertiary, &ColorScheme::onTertiary, &ColorScheme::tertiaryContainer,
    &ColorScheme::onTertiaryContainer, &ColorScheme::error, &ColorScheme::onError,
    &ColorScheme::errorContainer, &ColorScheme::onErrorContainer, &ColorScheme::surface,
    &ColorScheme::onSurface, &ColorScheme::surfaceVariant, &ColorScheme::onSurfaceVariant,
    &ColorScheme::surfaceContainerLowest, &ColorScheme::surfaceContainerLow,
    &ColorScheme::surfaceContainer, &ColorScheme::surfaceContainerHigh,
    &ColorScheme::surfaceContainerHighest, &ColorScheme::outline, &ColorScheme::outlineVariant,
    &ColorScheme::inverseSurface, &ColorScheme::inverseOnSurface, &ColorScheme::inversePrimary,
    &ColorScheme::shadow, &ColorScheme::scrim,
};

// Interpolates each channel linearly, alpha included. The light primary's red 0x82 (about 0.51)
// and the dark one's 0xf7 (about 0.97) give about 0.74 at t = 0.5.
QColor mix(const QColor& a, const QColor& b, double t) {
    auto channel = [t](float x, float y) { return x + (y - x) * static_cast<float>(t); };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
                            channel(a.blueF(), b.blueF()), channel(a.alphaF(), b.alphaF()));
}

}  // namespace

// `fromRgb` ignores the top byte and makes the colour opaque, so the six-digit literals need no
// alpha.
ColorScheme ColorScheme::light() {
    ColorScheme s;
    s.primary = QColor::fromRgb(0x825513u);
    s.onPrimary = QColor::fromRgb(0xffffffu);
    // The four container pairs swap places between the schemes: this value is `onPrimaryContainer`
    // in `dark()`, and the next one is its `primaryContainer`. Change both sides together to keep
    // that.
    s.primaryContainer = QColor::fromRgb(0xffddb7u);
    s.onPrimaryContainer = QColor::fromRgb(0x653e00u);
    s.secondary = QColor::fromRgb(0x715a41u);
    s.onSecondary = QColor::fromRgb(0xffffffu);
    s.secondaryContainer = QColor::fromRgb(0xfcddbcu);
    s.onSecondaryContainer = QColor::fromRgb(0x57432bu);
    s.tertiary = QColor::fromRgb(0x54643du);
    s.onTertiary = QColor::fromRgb(0xffffffu);
    s.tertiaryContainer = QColor::fromRgb(0xd7e9b9u);
    s.onTertiaryContainer = QColor::fromRgb(0x3c4c28u);
    s.error = QColor::fromRgb(0xba1a1au);
    s.onError = QColor::fromRgb(0xffffffu);
    s.errorContainer = QColor::fromRgb(0xffdad6u);
    s.onErrorContainer = QColor::fromRgb(0x93000au);
    s.surface = QColor::fromRgb(0xfff8f4u);
    s.onSurface = QColor::fromRgb(0x211a13u);
    s.surfaceVariant = QColor::fromRgb(0xf1e0d0u);
    s.onSurfaceVariant = QColor::fromRgb(0x504539u);
    // From lowest to highest these steps get darker here and lighter in `dark()`, with `surface`
    // lying between the lowest and the low step in both.
    s.surfaceContainerLowest = QColor::fromRgb(0xffffffu);
    s.surfaceContainerLow = QColor::fromRgb(0xfff1e5u);
    s.surfaceContainer = QColor::fromRgb(0xf9ece0u);
    s.surfaceContainerHigh = QColor::fromRgb(0xf3e6dau);
    s.surfaceContainerHighest = QColor::fromRgb(0xeee0d4u);
    s.outline = QColor::fromRgb(0x827568u);
    s.outlineVariant = QColor::fromRgb(0xd4c4b5u);
    s.inverseSurface = QColor::fromRgb(0x372f27u);
    s.inverseOnSurface = QColor::fromRgb(0xfceee2u);
    // Equals the primary of `dark()`, just as the inverse primary there equals the primary here.
    s.inversePrimary = QColor::fromRgb(0xf7bb71u);
    s.shadow = QColor::fromRgb(0x000000u);
    s.scrim = QColor::fromRgb(0x000000u);
    return s;
}

ColorScheme ColorScheme::dark() {
    ColorScheme s;
    s.primary = QColor::fromRgb(0xf7bb71u);
    s.onPrimary = QColor::fromRgb(0x472a00u);
    s.primaryContainer = QColor::fromRgb(0x653e00u);
    s.onPrimaryContainer = QColor::fromRgb(0xffddb7u);
    s.secondary = QColor::fromRgb(0xdfc2a2u);
    s.onSecondary = QColor::fromRgb(0x3f2d17u);
    s.secondaryContainer = QColor::fromRgb(0x57432bu);
    s.onSecondaryContainer = QColor::fromRgb(0xfcddbcu);
    s.tertiary = QColor::fromRgb(0xbbcd9eu);
    s.onTertiary = QColor::fromRgb(0x273513u);
    s.tertiaryContainer = QColor::fromRgb(0x3c4c28u);
    s.onTertiaryContainer = QColor::fromRgb(0xd7e9b9u);
    s.error = QColor::fromRgb(0xffb4abu);
    s.onError = QColor::fromRgb(0x690005u);
    s.errorContainer = QColor::fromRgb(0x93000au);
    s.onErrorContainer = QColor::fromRgb(0xffdad6u);
    s.surface = QColor::fromRgb(0x18120cu);
    s.onSurface = QColor::fromRgb(0xeee0d4u);
    s.surfaceVariant = QColor::fromRgb(0x504539u);
    s.onSurfaceVariant = QColor::fromRgb(0xd4c4b5u);
    s.surfaceContainerLowest = QColor::fromRgb(0x130d07u);
    s.surfaceContainerLow = QColor::fromRgb(0x211a13u);
    s.surfaceContainer = QColor::fromRgb(0x251e17u);
    s.surfaceContainerHigh = QColor::fromRgb(0x302921u);
    s.surfaceContainerHighest = QColor::fromRgb(0x3b332bu);
    s.outline = QColor::fromRgb(0x9c8e80u);
    s.outlineVariant = QColor::fromRgb(0x504539u);
    s.inverseSurface = QColor::fromRgb(0xeee0d4u);
    s.inverseOnSurface = QColor::fromRgb(0x372f27u);
    s.inversePrimary = QColor::fromRgb(0x825513u);
    // Black in both schemes, as is the scrim, so a fade leaves these two unchanged.
    s.shadow = QColor::fromRgb(0x000000u);
    s.scrim = QColor::fromRgb(0x000000u);
    return s;
}

ColorScheme ColorScheme::blend(const ColorScheme& from, const ColorScheme& to, double t) {
    ColorScheme out;
    // A role missing from `kRoles` would stay a default, invalid QColor in every blended scheme,
    // although `light()` and `dark()` set it.
    for (auto role : kRoles) out.*role = mix(from.*role, to.*role, t);
    return out;
}

// The first scheme is taken over at once, without a fade. `_colors` is chosen by `_dark`, which
// works because `_dark` is declared, and so initialised, before it.
AppTheme::AppTheme(QObject* parent)
    : QObject(parent), _dark(systemPrefersDark()),
      _colors(_dark ? ColorScheme::dark() : ColorScheme::light()) {
    _fade.setDuration(kTransitionMs);
    _fade.setStartValue(0.0);
    _fade.setEndValue(1.0);
    connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The target is looked up on every step through `_dark`, so the flag must be set before
        // the fade starts. The reference keeps the returned temporary alive until the lambda ends.
        const ColorScheme& target = _dark ? ColorScheme::dark() : ColorScheme::light();
        _colors = ColorScheme::blend(_fadeFrom, target, value.toDouble());
        emit colorsChanged();
    });
    // The filter is what notices later system changes; without an application object the theme
    // keeps its initial scheme.
    if (qApp) qApp->installEventFilter(this);
}

bool AppTheme::systemPrefersDark() {
    const QPalette palette = QGuiApplication::palette();
    // Compares two lightness values instead of testing for a fixed threshold. White text (255) on
    // a black window (0) counts as dark; equal values count as light.
    return palette.color(QPalette::WindowText).lightness() >
           palette.color(QPalette::Window).lightness();
}

bool AppTheme::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application sees the events of other objects too, so the ones sent to
    // windows are passed over and only those for the application itself count.
    if (watched == qApp && (event->type() == QEvent::ApplicationPaletteChange ||
                            event->type() == QEvent::ThemeChange)) {
        _followSystem();
    }
    // The base version returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

void AppTheme::_followSystem() {
    const bool dark = systemPrefersDark();
    // A palette can change without changing brightness, and both event types may report one
    // switch; returning here keeps a running fade from restarting.
    if (dark == _dark) return;
    _dark = dark;
    // A change during a running fade starts from the colours shown at that moment.
    _fade.stop();
    // Taken after the stop and before the start, since each step overwrites `_colors` but needs a
    // fixed starting point. If a fade to dark is halfway when the system returns to light, the way
    // back begins at the half-mixed colours and takes the full duration again.
    _fadeFrom = _colors;
    // Listeners see the new flag while `colors()` still holds the old scheme.
    emit darkChanged();
    _fade.start();
}

}  // namespace kestrin
