import QtQuick
import Morvelo

// Opens an online game on the screen that plays it: the card variant's rows on the variant
// screen, every other row on the online game screen. Screens that list online games (the
// lobby, "Oyunlarım", tournament rooms, rengo rooms, simuls) open them through this, so a
// row is always shown by the screen that can read it.
QtObject {
    readonly property Component _goScreen: Component { OnlineGameScreen {} }
    readonly property Component _varkandeScreen: Component { VarkandeGameScreen {} }

    function open(gameId, isVarkande) {
        return isVarkande ? Navigation.push(_varkandeScreen, { onlineGameId: gameId })
                          : Navigation.push(_goScreen, { gameId: gameId })
    }

    // The same, in place of the current screen (a room that has handed over to its game).
    function replace(gameId, isVarkande) {
        return isVarkande ? Navigation.replace(_varkandeScreen, { onlineGameId: gameId })
                          : Navigation.replace(_goScreen, { gameId: gameId })
    }
}
