#pragma once

#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "ui/widgets/board_position.h"
#include "varkande/varkande_engine.h"

namespace kestrin {

// A game of the card variant at one device: the engine, the points chosen for the pending
// card, the preview rotation of a shape, the armed normal move, the last refusal as a
// message, and the card reveal. Both players use the same controls; every refusal of the
// engine only sets the message.
class VarkandeGameController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool started READ started NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "<n> kart kaldı"; empty once converted.
    Q_PROPERTY(QString deckText READ deckText NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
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
    Q_PROPERTY(bool blackAsksConvert READ blackAsksConvert NOTIFY changed)
    Q_PROPERTY(bool whiteAsksConvert READ whiteAsksConvert NOTIFY changed)

    // Free to act: running, no card pending (and, the device being shared, always my turn).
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
    explicit VarkandeGameController(QObject* parent = nullptr);

    // A new local game: a fresh engine on an empty board of that size with that komi.
    Q_INVOKABLE void startLocal(int boardSize, double komi);
    // A game rebuilt from a state document. A document that cannot be read leaves the screen
    // as it was and shows why.
    Q_INVOKABLE bool startFromDocument(const QString& document);
    void start(VarkandeEngine engine);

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
    Q_INVOKABLE void setConvertRequest(int color, bool asks);

    bool started() const { return _engine.has_value(); }
    QString title() const;
    QString deckText() const;
    QString statusText() const;
    bool running() const { return _engine && !_engine->isOver() && !_revealOpen; }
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
    bool canClearSelection() const { return running() && !_selection.empty(); }
    bool canConfirmSelection() const;
    bool showBlockButton() const;

    bool showShapeBanner() const;
    QString shapeText() const;
    bool canConfirmShape() const;

    QVariantList blackHand() const { return _hand(StoneColor::black); }
    QVariantList whiteHand() const { return _hand(StoneColor::white); }
    bool blackHandEnabled() const { return _handEnabled(StoneColor::black); }
    bool whiteHandEnabled() const { return _handEnabled(StoneColor::white); }

    bool showConvertRow() const { return _engine && !_engine->converted() && !_engine->isOver(); }
    bool blackAsksConvert() const { return _asksConvert(StoneColor::black); }
    bool whiteAsksConvert() const { return _asksConvert(StoneColor::white); }

    bool freeToAct() const { return running() && !_engine->pendingCard(); }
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

signals:
    void changed();
    // A card was drawn: the screen shows the reveal dialog.
    void revealRequested();

private:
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
};

}  // namespace kestrin
