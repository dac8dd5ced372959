/*
 * Keeps the name, the backend flag and the rating badge, and signals real changes. `refreshRating`
 * empties the badge, asks for the profile and fills the badge from the answer, provided that no
 * newer call has taken the next number from `_ratingRequests`.
 */
#include "ui/screens/home_controller.h"

#include <QRegularExpression>

#include "backend/profile_service.h"

namespace kestrin {

namespace {

// The first character of a word, keeping a surrogate pair whole.
QString firstCharacter(const QString& word) {
    // QString counts UTF-16 units, so taking one unit would cut a character outside the basic
    // plane in half.
    if (word.size() >= 2 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate())
        return word.left(2);
    return word.left(1);
}

}  // namespace

HomeController::HomeController(QObject* parent) : QObject(parent) {}

QString HomeController::initialsOf(const QString& name) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(whiteSpace, Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("?");
    QString initials = firstCharacter(words.first());
    // A single word must not be used twice, so "Ada" gives "A" while "Ada Nur Kaya" gives "AK".
    if (words.size() > 1) initials += firstCharacter(words.last());
    return initials.toUpper();
}

void HomeController::setName(const QString& name) {
    if (name == _name) return;
    _name = name;
    emit nameChanged();
}

void HomeController::setBackendConfigured(bool configured) {
    if (configured == _backendConfigured) return;
    _backendConfigured = configured;
    emit backendConfiguredChanged();
}

void HomeController::refreshRating() {
    // The number is taken before the backend test, so a refresh without a backend also outdates a
    // request that is still running.
    const quint64 request = _ratingRequests.next();
    if (!_backendConfigured) {
        _setRatingBadge({}, false);
        return;
    }
    _setRatingBadge({}, true);
    ProfileService()
        .ensureMyProfile(_name)
        .then(this,
              [this, request](const ProfileRow& profile) {
                  if (_ratingRequests.isCurrent(request)) showProfile(profile);
              })
        // No row, no badge: the failure itself is not the home screen's to report.
        .onFailed(this, [this, request] {
            if (_ratingRequests.isCurrent(request)) _setRatingBadge({}, false);
        });
}

// The request number is left alone: if a fetch is running when this is called directly, its answer
// later replaces the badge shown here.
void HomeController::showProfile(const ProfileRow& profile) {
    _setRatingBadge(QStringLiteral("%1 puan · %2 dereceli oyun").arg(profile.rating).arg(profile.ratedGamesPlayed),
                    false);
}

void HomeController::_setRatingBadge(const QString& badge, bool pending) {
    // One signal serves both properties, so it is skipped just when neither value has changed.
    if (badge == _ratingBadge && pending == _ratingPending) return;
    _ratingBadge = badge;
    _ratingPending = pending;
    emit ratingBadgeChanged();
}

}  // namespace kestrin
