#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "async_work.h"
#include "backend/online_game_row.h"
#include "ui/screens/game_board_state.h"
#include "ui/widgets/board_position.h"
#include "varkande/varkande_engine.h"

namespace kestrin {

namespace supabase {
class SupabaseClient;
class RealtimeChannel;
}  // namespace supabase
class OnlineGameService;

// A game of the card variant: the engine, the points chosen for the pending card, the preview
// rotation of a shape, the armed normal move, the last refusal as a message, and the card
// reveal. Every refusal of the engine only sets the message.
//
// Local: both players use the same controls at one device. Online: the game is a row of
// "online_games" whose state document is followed live; only the player to move acts (the
// conversion request aside), and every change is written back naming the document version it
// was made on. A write refused as stale is dropped for the server's state; one that fails
// otherwise stays pending (shown, retryable) until the server holds it or has moved on.
class VarkandeGameController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool started READ started NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    // Online: until the row has been read.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    // "Davet reddedildi." / "Davet iptal edildi." for a declined or cancelled row, else empty.
    Q_PROPERTY(QString closedText READ closedText NOTIFY changed)
    // Online, for a user who holds no seat: the game is shown without actions.
    Q_PROPERTY(bool spectator READ spectator NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "<n> kart kaldı"; empty once converted.
    Q_PROPERTY(QString deckText READ deckText NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    // Always in a local game; online, when the side to move is mine and the game is active.
    Q_PROPERTY(bool myTurn READ myTurn NOTIFY changed)
    // Running and my turn: the board, the banners' buttons and "Terk Et" take input.
    Q_PROPERTY(bool canAct READ canAct NOTIFY changed)
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY changed)
    Q_PROPERTY(bool converted READ converted NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

    Q_PROPERTY(kestrin::BoardPosition board READ board NOTIFY changed)
    Q_PROPERTY(int lastMoveIndex READ lastMoveIndex NOTIFY changed)
    Q_PROPERTY(int koPoint READ koPoint NOTIFY changed)
    // The chosen points, ringed in amber.
    Q_PROPERTY(QVariantMap markers READ markers NOTIFY changed)
    Q_PROPERTY(int previewColor READ previewColor NOTIFY changed)
    // StoneColor index of the side to move.
    Q_PROPERTY(int sideToMove READ sideToMove NOTIFY changed)

    // The pending-card banner (a pending card and no shape started).
    Q_PROPERTY(bool showPendingBanner READ showPendingBanner NOTIFY changed)
    Q_PROPERTY(QString pendingCardId READ pendingCardId NOTIFY changed)
    Q_PROPERTY(QString pendingTitle READ pendingTitle NOTIFY changed)
    Q_PROPERTY(QString pendingInstruction READ pendingInstruction NOTIFY changed)
    Q_PROPERTY(bool pendingIsShape READ pendingIsShape NOTIFY changed)
    Q_PROPERTY(int previewRotation READ previewRotation NOTIFY changed)
    Q_PROPERTY(int requiredCount READ requiredCount NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    // "1/2 seçildi".
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY changed)
    Q_PROPERTY(bool canClearSelection READ canClearSelection NOTIFY changed)
    Q_PROPERTY(bool canConfirmSelection READ canConfirmSelection NOTIFY changed)
    Q_PROPERTY(bool showBlockButton READ showBlockButton NOTIFY changed)

    // The shape banner (a shape card with its first stone laid).
    Q_PROPERTY(bool showShapeBanner READ showShapeBanner NOTIFY changed)
    Q_PROPERTY(QString shapeText READ shapeText NOTIFY changed)
    Q_PROPERTY(bool canConfirmShape READ canConfirmShape NOTIFY changed)

    // { id, title } per kept card.
    Q_PROPERTY(QVariantList blackHand READ blackHand NOTIFY changed)
    Q_PROPERTY(QVariantList whiteHand READ whiteHand NOTIFY changed)
    Q_PROPERTY(bool blackHandEnabled READ blackHandEnabled NOTIFY changed)
    Q_PROPERTY(bool whiteHandEnabled READ whiteHandEnabled NOTIFY changed)

    Q_PROPERTY(bool showConvertRow READ showConvertRow NOTIFY changed)
    // Online convert row: its sentence, its button's text and whether the button is enabled.
    Q_PROPERTY(QString convertText READ convertText NOTIFY changed)
    Q_PROPERTY(QString convertButtonText READ convertButtonText NOTIFY changed)
    Q_PROPERTY(bool canToggleConvert READ canToggleConvert NOTIFY changed)
    Q_PROPERTY(bool blackAsksConvert READ blackAsksConvert NOTIFY changed)
    Q_PROPERTY(bool whiteAsksConvert READ whiteAsksConvert NOTIFY changed)

    // Online: a change the server has not stored, kept on the board with a retry.
    Q_PROPERTY(bool writePending READ writePending NOTIFY changed)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY changed)

    // Free to act: my turn, running, no card pending.
    Q_PROPERTY(bool freeToAct READ freeToAct NOTIFY changed)
    Q_PROPERTY(bool normalArmed READ normalArmed NOTIFY changed)
    // "Normal Hamle", or "Tahtaya Dokun" while armed.
    Q_PROPERTY(QString normalMoveText READ normalMoveText NOTIFY changed)

    // The card reveal: open from a draw until one of its buttons answers.
    Q_PROPERTY(bool revealOpen READ revealOpen NOTIFY changed)
    Q_PROPERTY(QString revealCardId READ revealCardId NOTIFY changed)
    Q_PROPERTY(int revealDrawer READ revealDrawer NOTIFY changed)
    Q_PROPERTY(bool revealMayKeep READ revealMayKeep NOTIFY changed)
    Q_PROPERTY(QString revealText READ revealText NOTIFY changed)

public:
    // Online games use the process-wide backend client.
    explicit VarkandeGameController(QObject* parent = nullptr);
    // Online games use `client`, which must outlive the controller (tests: one client per user).
    explicit VarkandeGameController(supabase::SupabaseClient& client, QObject* parent = nullptr);
    ~VarkandeGameController() override;

    // A new local game: a fresh engine on an empty board of that size with that komi.
    Q_INVOKABLE void startLocal(int boardSize, double komi);
    // A game rebuilt from a state document. A document that cannot be read leaves the screen
    // as it was and shows why.
    Q_INVOKABLE bool startFromDocument(const QString& document);
    void start(VarkandeEngine engine);
    // An online game: reads its row, then follows it.
    Q_INVOKABLE void openOnline(const QString& gameId);
    // Shows a row (as "online_games" holds it) as seen by `viewerId`, without a backend:
    // nothing is followed or written, a change stays pending. For previews and screenshots;
    // false, with the load error set, for a row that cannot be read.
    Q_INVOKABLE bool preview(const QString& rowJson, const QString& viewerId);
    // The screen is closing: the row is no longer followed and late answers are dropped.
    Q_INVOKABLE void close();

    Q_INVOKABLE void tapPoint(int x, int y);
    // "Kart Çek": draws and opens the reveal.
    Q_INVOKABLE void draw();
    // The reveal's answer: "keep", "play", or "" for "Tamam".
    Q_INVOKABLE void finishReveal(const QString& choice);
    Q_INVOKABLE void toggleNormalMove();
    Q_INVOKABLE void pass();
    Q_INVOKABLE void resign();
    Q_INVOKABLE void playHeldCard(const QString& cardId);
    Q_INVOKABLE void confirmSelection();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void blockLastMove();
    Q_INVOKABLE void confirmShape();
    Q_INVOKABLE void clearShape();
    Q_INVOKABLE void rotatePreview();
    // Asks (or withdraws the request) for `color` (StoneColor index) to go back to plain Go.
    // Local games only: online, each player speaks for their own colour.
    Q_INVOKABLE void setConvertRequest(int color, bool asks);
    // Online: asks for my colour to go back to plain Go, or withdraws my request.
    Q_INVOKABLE void toggleMyConvertRequest();
    // Online: writes the pending change again.
    Q_INVOKABLE void retryWrite();

    bool started() const { return _engine.has_value(); }
    bool online() const { return !_gameId.isEmpty(); }
    bool loading() const { return _loading; }
    QString loadError() const { return _loadError; }
    QString closedText() const;
    bool spectator() const { return online() && !_myColor(); }
    QString title() const;
    QString deckText() const;
    QString statusText() const;
    bool running() const { return _engine && !_engine->isOver() && !_revealOpen; }
    bool myTurn() const;
    bool canAct() const { return running() && myTurn(); }
    // Something has happened in a game that has not ended: leaving now would lose it.
    bool inProgress() const;
    bool converted() const { return _engine && _engine->converted(); }
    QString message() const { return _message; }
    BoardPosition board() const { return _board; }
    int lastMoveIndex() const;
    int koPoint() const;
    QVariantMap markers() const;
    int previewColor() const;
    int sideToMove() const;

    bool showPendingBanner() const;
    QString pendingCardId() const;
    QString pendingTitle() const;
    QString pendingInstruction() const;
    bool pendingIsShape() const;
    int previewRotation() const { return _previewRotation; }
    int requiredCount() const;
    int selectedCount() const { return static_cast<int>(_selection.size()); }
    QString selectionText() const;
    bool canClearSelection() const { return canAct() && !_selection.empty(); }
    bool canConfirmSelection() const;
    bool showBlockButton() const;

    bool showShapeBanner() const;
    QString shapeText() const;
    bool canConfirmShape() const;

    QVariantList blackHand() const { return _hand(StoneColor::black); }
    QVariantList whiteHand() const { return _hand(StoneColor::white); }
    bool blackHandEnabled() const { return _handEnabled(StoneColor::black); }
    bool whiteHandEnabled() const { return _handEnabled(StoneColor::white); }

    bool showConvertRow() const;
    QString convertText() const;
    QString convertButtonText() const;
    bool canToggleConvert() const;
    bool blackAsksConvert() const { return _asksConvert(StoneColor::black); }
    bool whiteAsksConvert() const { return _asksConvert(StoneColor::white); }

    bool writePending() const { return _sync == Sync::failed; }
    QString pendingText() const;

    bool freeToAct() const { return canAct() && !_engine->pendingCard(); }
    bool normalArmed() const { return _armed; }
    QString normalMoveText() const;

    bool revealOpen() const { return _revealOpen; }
    QString revealCardId() const;
    int revealDrawer() const { return static_cast<int>(_revealDrawer); }
    bool revealMayKeep() const;
    QString revealText() const;

    // The engine; only once started.
    const VarkandeEngine& engine() const { return *_engine; }
    // Chosen point indexes, in tap order.
    const std::vector<int>& selection() const { return _selection; }
    // Online: the last row read, and the document version the engine was built on or written as.
    const std::optional<OnlineGameRow>& row() const { return _row; }
    int stateVersion() const { return _version; }
    // Online: the game's channel is joined, so changes of the row arrive.
    bool isFollowing() const;

signals:
    void changed();
    // A card was drawn: the screen shows the reveal dialog.
    void revealRequested();
    // The drawn card is no longer this client's to answer (the server's state replaced it).
    void revealDismissed();

private:
    // Where this client's changes stand with the server (online only).
    enum class Sync {
        clean,      // the engine is the stored document of `_version` (or only local choices differ)
        inFlight,   // a write is on its way; further changes wait in `_dirty`
        failed,     // the last write did not arrive; the engine holds the unwritten change
        reloading,  // the server refused the write; its row is being read to replace the engine
    };

    supabase::SupabaseClient& _backend();
    std::optional<StoneColor> _myColor() const;
    // Writes the engine after a change (online only; a no-op locally).
    void _syncOnline();
    void _onWriteFailed(const std::exception& error);
    // Reads the row after a refused write and shows it, with `notice` when it differs from ours.
    void _reloadAfterRefusal(const QString& notice);
    void _onRowChanged(const OnlineGameRow& row);
    // The server's row: its document replaces the engine when `replaceEngine`.
    void _showRow(const OnlineGameRow& row, bool replaceEngine);
    // Drops this client's unwritten change for the server's row; `notice` when they differ.
    void _replaceLocalChange(const OnlineGameRow& row, const QString& notice);
    bool _holdsEngineState(const OnlineGameRow& row) const;
    // Runs an engine action; a refusal becomes the message. Returns whether it succeeded.
    template <typename Action>
    bool _perform(Action action);
    void _refresh();
    void _toggleSelected(int index);
    QVariantList _hand(StoneColor color) const;
    bool _handEnabled(StoneColor color) const;
    bool _asksConvert(StoneColor color) const;

    std::optional<VarkandeEngine> _engine;
    BoardPosition _board;
    std::vector<int> _selection;
    int _previewRotation = 0;
    bool _armed = false;
    QString _message;
    bool _revealOpen = false;
    const JokerCard* _revealCard = nullptr;
    StoneColor _revealDrawer = StoneColor::black;

    // Online only.
    QString _gameId;
    supabase::SupabaseClient* _client = nullptr;
    std::unique_ptr<OnlineGameService> _service;
    QPointer<supabase::RealtimeChannel> _channel;
    std::optional<QString> _myUserId;
    std::optional<OnlineGameRow> _row;
    // A row that arrived while a write was on its way, seen once the write has answered.
    std::optional<OnlineGameRow> _rowDuringWrite;
    int _version = 0;
    Sync _sync = Sync::clean;
    bool _dirty = false;
    RequestSerial _writes;
    bool _loading = false;
    QString _loadError;
    bool _closed = false;
};

}  // namespace kestrin
