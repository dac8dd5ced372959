/*
 * Declares a value type holding one complete set of colours and the QML singleton that publishes
 * the set currently shown. The singleton replaces its whole set at each animation step, so
 * bindings follow `colors` as one property, while `dark` tells which scheme is being shown or
 * approached.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

// The Material 3 colour roles of one brightness, tonal-spot scheme of the wood-brown seed
// 0xFF6B4A1E.
struct ColorScheme {
    // The properties are CONSTANT because a scheme carries no change signals of its own; QML
    // learns of new colours when `AppTheme` replaces the whole value and emits `colorsChanged`.
    Q_GADGET
    QML_VALUE_TYPE(colorScheme)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow CONSTANT)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface CONSTANT)
    Q_PROPERTY(QColor inverseOnSurface MEMBER inverseOnSurface CONSTANT)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)

public:
    // A new role needs a field here, a property above, an entry in `kRoles` and a value in both
    // `light()` and `dark()`. A field left out of one of these functions stays an invalid QColor.
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer;
    QColor surfaceContainerHigh, surfaceContainerHighest;
    QColor outline, outlineVariant, inverseSurface, inverseOnSurface, inversePrimary;
    QColor shadow, scrim;

    // Both functions build a new scheme on each call, so a caller may alter its copy freely.
    static ColorScheme light();
    static ColorScheme dark();
    // Every role mixed: t = 0 gives `from`, t = 1 gives `to`.
    static ColorScheme blend(const ColorScheme& from, const ColorScheme& to, double t);

    // Compares field by field, so a half-faded scheme equals neither end.
    friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

// The application's colours: the light or the dark scheme, whichever the system prefers,
// switched with a 200 ms cross-fade whenever the system setting changes.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(kestrin::ColorScheme colors READ colors NOTIFY colorsChanged)

public:
    // In milliseconds, and the length of every fade, including one that starts from a
    // half-finished one.
    static constexpr int kTransitionMs = 200;

    explicit AppTheme(QObject* parent = nullptr);

    // Names the target of a fade, not what is visible: it flips before the first step, while
    // `colors()` is still close to the other scheme.
    bool dark() const { return _dark; }
    // Refers to the live member, which each step overwrites; copy it to keep a snapshot.
    const ColorScheme& colors() const { return _colors; }

    // Whether the platform's palette is a dark one (light text on a dark window).
    static bool systemPrefersDark();

signals:
    // Emitted once per switch, before its fade starts.
    void darkChanged();
    // Emitted on every step of a fade, so handlers should stay cheap.
    void colorsChanged();

protected:
    // Called for events of the whole application, so it must stay quick and let them pass.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _followSystem();

    // Must stay declared before `_colors`, whose initialiser reads it.
    bool _dark = false;
    ColorScheme _colors;
    // The colours shown when the latest fade began; unset until the first switch, and read only by
    // the steps of a fade.
    ColorScheme _fadeFrom;
    // Runs from 0 to 1, and its value is the `t` given to `blend`.
    QVariantAnimation _fade;
};

}  // namespace kestrin
