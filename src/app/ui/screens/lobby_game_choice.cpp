/*
 * Keeps the choices of a game dialog consistent inside the setters, so ranked is never on for a
 * smaller board or for the card variant.
 */
#include "ui/screens/lobby_game_choice.h"

namespace kestrin {

QString LobbyGameChoice::rankedSubtitle() const {
    return _boardSize == 19 ? QStringLiteral("Kazanana/kaybedene göre puanların güncellenir")
                            : QStringLiteral("Sadece 19×19 tahtada mümkün");
}

void LobbyGameChoice::setRanked(bool ranked) {
    // A refused request emits no signal, as nothing changed; turning ranked off is accepted in
    // every state.
    if (ranked && !rankedAvailable()) return;
    if (ranked == _ranked) return;
    _ranked = ranked;
    emit changed();
}

void LobbyGameChoice::setPrivate(bool isPrivate) {
    if (isPrivate == _private) return;
    _private = isPrivate;
    emit changed();
}

void LobbyGameChoice::setOneColor(bool oneColor) {
    if ((oneColor && _varkande) || oneColor == _oneColor) return;
    _oneColor = oneColor;
    emit changed();
}

void LobbyGameChoice::reset() {
    _boardSize = 19;
    _varkande = _ranked = _private = _oneColor = false;
    emit changed();
}

void LobbyGameChoice::chooseSize(int size) {
    if (size != 9 && size != 13 && size != 19) return;
    _boardSize = size;
    // The switch is not restored later: ranked on 19, then 9, then 19 again leaves it off.
    if (size != 19) _ranked = false;
    emit changed();
}

void LobbyGameChoice::chooseVarkande(bool varkande) {
    _varkande = varkande;
    if (varkande) _ranked = _oneColor = false;
    emit changed();
}

}  // namespace kestrin
