/*
 * Runs a card variant of Go on top of a GoGame: drawing, holding and playing cards beside plain
 * moves, and a return to plain Go. A card drawn or taken from the hand becomes _pendingCard, and
 * the resolve method for its kind checks the input, changes the game and then discards the card.
 * Shape cards go through placeShapeStone and confirmShapePlacement instead. A new draw, stone or
 * pass is refused while a card is pending. _blockSnapshot holds the position that a block card
 * goes back to.
 */
#include "varkande_engine.h"

#include <algorithm>
#include <random>
#include <string>

namespace kestrin {
namespace {

const char* const kNoSuitablePendingCard = "Bu işlem için bekleyen uygun bir kart yok.";
const char* const kNotOwnStone = "Seçilen noktalardan biri kendi taşın değil.";
const char* const kNotOpponentStone = "Seçilen noktalardan biri rakip taşı değil.";

std::string pointText(int x, int y) {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

std::uint64_t freshSeed() {
    std::random_device device;
    // Two draws fill the 64-bit seed, the first in the upper half. The cast has to come before the
    // shift, as a 32-bit value cannot be shifted by 32.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// Points shifted so that their smallest x and smallest y are 0, sorted for comparison.
std::vector<Point> normalizedSet(std::vector<Point> points) {
    // No mirror and zero degrees leave only the shift to the origin. Sorting then makes the order
    // in which points were chosen irrelevant.
    points = transformShape(points, false, 0);
    std::sort(points.begin(), points.end());
    return points;
}

}  // namespace

// Takes over the game but leaves the deck empty; the seeded constructor delegates here and then
// fills it.
VarkandeEngine::VarkandeEngine(GoGame game, Unshuffled) : _game(std::move(game)) {}

VarkandeEngine::VarkandeEngine(GoGame game, std::optional<std::uint64_t> shuffleSeed)
    : VarkandeEngine(std::move(game), Unshuffled{}) {
    // The deck, the hands and the discard pile hold addresses into the static jokerDeck, so no
    // card is copied or freed here.
    for (const JokerCard& card : jokerDeck()) _deck.push_back(&card);
    // A given seed repeats the same order with the same standard library; the algorithm behind
    // std::shuffle is not fixed across libraries.
    std::mt19937_64 random(shuffleSeed ? *shuffleSeed : freshSeed());
    std::shuffle(_deck.begin(), _deck.end(), random);
}

// Returns a copy, so a caller cannot alter the hand through it.
std::vector<const JokerCard*> VarkandeEngine::handOf(StoneColor color) const {
    if (color == StoneColor::empty) return {};
    return _hands[color == StoneColor::black ? 0 : 1];
}

std::vector<const JokerCard*>& VarkandeEngine::_handOf(StoneColor color) {
    // Every colour but black maps to slot 1, so empty must not be passed in; handOf filters it out
    // for itself.
    return _hands[color == StoneColor::black ? 0 : 1];
}

// ---- shared steps ----

void VarkandeEngine::_requireRunning() const {
    if (isOver()) throw VarkandeIllegalActionException("Oyun bitti, kart işlemi yapılamaz.");
}

PrisonerCounts VarkandeEngine::_prisoners() const {
    return {_game.captures(StoneColor::black), _game.captures(StoneColor::white)};
}

void VarkandeEngine::_setPrisoners(const PrisonerCounts& counts) {
    _game.setCaptures(StoneColor::black, counts.black);
    _game.setCaptures(StoneColor::white, counts.white);
}

BlockSnapshot VarkandeEngine::_currentSnapshot() const {
    return {_game.board(), _game.currentPlayer(), _prisoners()};
}

void VarkandeEngine::_snapshot() { _blockSnapshot = _currentSnapshot(); }

void VarkandeEngine::_requireNoPendingCard() const {
    if (_pendingCard) {
        throw VarkandeIllegalActionException("Önce elindeki/çekilen kartı çözmelisin.");
    }
}

// Despite its name this only checks the kind and leaves the card pending. When a resolve method
// throws on bad input afterwards, the player still has the card and can try again.
const JokerCard& VarkandeEngine::_takePending(JokerCardKind kind) const {
    if (!_pendingCard || _pendingCard->kind != kind) {
        throw VarkandeIllegalActionException(kNoSuitablePendingCard);
    }
    return *_pendingCard;
}

// card refers to the deck's own object, so it stays valid after _pendingCard is cleared.
void VarkandeEngine::_finish(const JokerCard& card) {
    _pendingCard = nullptr;
    _discard.push_back(&card);
    _advanceTurn();
}

void VarkandeEngine::_advanceTurn() { _game.setCurrentPlayer(opponentOf(_game.currentPlayer())); }

void VarkandeEngine::_requirePointCount(size_t given, int required) {
    if (given != static_cast<size_t>(required)) {
        throw VarkandeIllegalActionException(std::to_string(required) + " nokta seçilmeli (seçilen: " +
                                             std::to_string(given) + ").");
    }
}

int VarkandeEngine::_countColor(const GoBoard& board, StoneColor color) {
    int count = 0;
    // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
    for (int i = 0; i < board.totalPoints(); ++i) count += board.atIndex(i) == color;
    return count;
}

int VarkandeEngine::_countEdgeEmpty(const GoBoard& board) {
    const int last = board.size() - 1;
    int count = 0;
    for (int y = 0; y <= last; ++y) {
        for (int x = 0; x <= last; ++x) {
            // The four tests are joined into one, so a corner counts once: an empty 9 by 9 board
            // gives 32 points, not 36.
            const bool onEdge = x == 0 || y == 0 || x == last || y == last;
            count += onEdge && board.at(x, y) == StoneColor::empty;
        }
    }
    return count;
}

// Decides whether drawCard may offer the card on the present board. Only stone counts and free
// space are looked at; suicide is judged later, when _place lays the stones.
bool VarkandeEngine::_isResolvableNow(const JokerCard& card) const {
    const GoBoard& board = _game.board();
    const StoneColor mover = _game.currentPlayer();
    switch (card.kind) {
    case JokerCardKind::shapeSelf:
    // Both shape kinds share this test because it asks only for empty points, whatever the colour
    // to be laid.
    case JokerCardKind::shapeOpponent: return _shapeFitsSomewhere(card.shape);
    case JokerCardKind::firstLineThree: return _countEdgeEmpty(board) >= 3;
    case JokerCardKind::swapStones:
    case JokerCardKind::captureStones: return _countColor(board, opponentOf(mover)) >= card.count;
    case JokerCardKind::sacrificeStones: return _countColor(board, mover) >= card.count;
    case JokerCardKind::freePlacement:
    case JokerCardKind::illegalMovesAllowed:
        return _countColor(board, StoneColor::empty) >= card.count;
    case JokerCardKind::drawBonus: return _countColor(board, StoneColor::empty) >= 1;
    case JokerCardKind::skipTurn:
    case JokerCardKind::blockLastMove: return true;
    }
    return false;
}

// Tries the four turns with and without a mirror at every offset that keeps the pattern on the
// board, and stops at the first one whose points are all empty.
bool VarkandeEngine::_shapeFitsSomewhere(const std::vector<Point>& shape) const {
    const GoBoard& board = _game.board();
    const int n = board.size();
    for (int degrees = 0; degrees < 360; degrees += 90) {
        for (const bool mirror : {false, true}) {
            const std::vector<Point> turned = transformShape(shape, mirror, degrees);
            // These are the largest offsets, not the number of columns and rows. A pattern with
            // width 2 on a 9 by 9 board therefore tries dx from 0 to 6.
            int width = 0;
            int height = 0;
            for (const Point& p : turned) {
                width = std::max(width, p.x);
                height = std::max(height, p.y);
            }
            for (int dy = 0; height + dy < n; ++dy) {
                for (int dx = 0; width + dx < n; ++dx) {
                    const bool fits = std::all_of(turned.begin(), turned.end(), [&](const Point& p) {
                        return board.at(p.x + dx, p.y + dy) == StoneColor::empty;
                    });
                    if (fits) return true;
                }
            }
        }
    }
    return false;
}

// Lays all points at once as stones of one colour, takes off the enemy groups left without
// liberties and credits them to that colour. The work is done on a copy and stored at the end, so
// a throw anywhere leaves the game unchanged.
void VarkandeEngine::_place(const std::vector<Point>& points, StoneColor color, bool checkSuicide) {
    const GoBoard& board = _game.board();
    std::array<bool, kMaxBoardPoints> chosen{};
    for (const Point& p : points) {
        if (!board.isOnBoard(p.x, p.y)) {
            throw VarkandeIllegalActionException("Tahta dışı nokta: " + pointText(p.x, p.y));
        }
        if (board.at(p.x, p.y) != StoneColor::empty) {
            throw VarkandeIllegalActionException("Nokta dolu: " + pointText(p.x, p.y));
        }
        const int index = board.indexOf(p.x, p.y);
        if (chosen[index]) {
            throw VarkandeIllegalActionException("Aynı nokta iki kez seçilemez: " +
                                                 pointText(p.x, p.y));
        }
        chosen[index] = true;
    }

    // Validation is complete before the first stone is set; otherwise a repeated point would look
    // like an occupied one.
    GoBoard next = board;
    for (const Point& p : points) next.setAt(p.x, p.y, color);

    // Captures are decided on the position with every new stone standing, then removed.
    const StoneColor other = opponentOf(color);
    std::array<bool, kMaxBoardPoints> lookedAt{};
    std::vector<int> captured;
    for (const Point& p : points) {
        for (const Point& n : next.neighborsOf(p.x, p.y)) {
            const int ni = next.indexOf(n.x, n.y);
            // A group can touch several new stones. Marking all its stones once it has been
            // examined keeps it from being added to captured, and so to the prisoners, more than
            // once.
            if (next.atIndex(ni) != other || lookedAt[ni]) continue;
            const GroupInfo group = next.groupAt(n.x, n.y);
            for (int stone : group.stones) lookedAt[stone] = true;
            if (group.libertyCount() == 0) captured.insert(captured.end(), group.stones.begin(), group.stones.end());
        }
    }
    for (int stone : captured) next.setAtIndex(stone, StoneColor::empty);

    // This runs after the captured stones are gone, because a capture can give the new stones the
    // liberty they lack. With checkSuicide off, new stones may remain without liberties.
    if (checkSuicide) {
        for (const Point& p : points) {
            if (next.groupAt(p.x, p.y).libertyCount() == 0) {
                throw VarkandeIllegalActionException(
                    "Bu dizilim kendi grubunu nefessiz bırakıyor (intihar) — burada oynanamaz.");
            }
        }
    }
    _game.setBoard(next);
    // The credit goes to the colour of the stones laid, which is not always the player whose turn
    // it is.
    _game.setCaptures(color, _game.captures(color) + static_cast<int>(captured.size()));
}

void VarkandeEngine::_requireStonesOf(const std::vector<int>& indexes, StoneColor color,
                                      const char* message) const {
    const GoBoard& board = _game.board();
    std::array<bool, kMaxBoardPoints> chosen{};
    for (int index : indexes) {
        // The range tests have to come first, since they guard the board access at the end of the
        // condition.
        if (index < 0 || index >= board.totalPoints() || board.atIndex(index) != color) {
            throw VarkandeIllegalActionException(message);
        }
        // A stone chosen twice would be counted twice as a prisoner.
        if (chosen[index]) {
            throw VarkandeIllegalActionException("Aynı nokta iki kez seçilemez: " +
                                                 pointText(index % board.size(), index / board.size()));
        }
        chosen[index] = true;
    }
}

bool VarkandeEngine::_matchesShape(const std::vector<Point>& points, const std::vector<Point>& shape) {
    // Stones at (4, 3), (5, 4), (4, 5) become (0, 0), (1, 1), (0, 2), which equals the pattern (0,
    // 0), (2, 0), (1, 1) turned by 90 degrees. Where on the board they lie does not matter.
    const std::vector<Point> laid = normalizedSet(points);
    for (int degrees = 0; degrees < 360; degrees += 90) {
        for (const bool mirror : {false, true}) {
            if (normalizedSet(transformShape(shape, mirror, degrees)) == laid) return true;
        }
    }
    return false;
}

// ---- drawing and the hand ----

const JokerCard& VarkandeEngine::drawCard() {
    // Takes the first card from the front of the shuffled deck that the board allows. Cards passed
    // over keep their places.
    _requireRunning();
    _requireNoPendingCard();
    if (_deckExhausted || _deck.empty()) {
        _deckExhausted = true;
        throw VarkandeIllegalActionException(
            "Deste bitti — artık sadece normal Go hamlesi oynanabilir.");
    }
    const auto drawn = std::find_if(_deck.begin(), _deck.end(),
                                    [this](const JokerCard* card) { return _isResolvableNow(*card); });
    if (drawn == _deck.end()) {
        // The flag is set even though cards remain in _deck, so the next call already stops at the
        // test above without searching.
        _deckExhausted = true;
        throw VarkandeIllegalActionException(
            "Şu an tahtanın durumuna uygun çekilebilecek kart yok — normal hamle oyna.");
    }
    // Saved before the card changes anything, so that a block card the opponent plays from the
    // hand can cancel the whole action and not just a part of it.
    _snapshot();
    // The pointer is copied out first because erase invalidates the iterator.
    const JokerCard* card = *drawn;
    _deck.erase(drawn);
    if (_deck.empty()) _deckExhausted = true;
    _pendingCard = card;
    return *card;
}

void VarkandeEngine::keepPendingCardInHand() {
    _requireRunning();
    if (!_pendingCard || _pendingCard->timing != JokerCardTiming::playWhenever) {
        throw VarkandeIllegalActionException("Elde tutulabilecek bekleyen bir kart yok.");
    }
    // The turn may change only after this, as the hand is chosen by the current player. Keeping a
    // card uses up the turn.
    _handOf(_game.currentPlayer()).push_back(_pendingCard);
    _pendingCard = nullptr;
    _advanceTurn();
}

void VarkandeEngine::startPlayingHeldCard(std::string_view cardId) {
    _requireRunning();
    _requireNoPendingCard();
    // Only the current player's hand is searched, so naming a card the opponent holds fails like
    // an unknown id.
    auto& hand = _handOf(_game.currentPlayer());
    const auto held = std::find_if(hand.begin(), hand.end(),
                                   [cardId](const JokerCard* card) { return card->id == cardId; });
    if (held == hand.end()) throw VarkandeIllegalActionException("Bu kart elinde değil.");
    // A block card must keep the snapshot of the action it is meant to cancel.
    if ((*held)->kind != JokerCardKind::blockLastMove) _snapshot();
    // The card moves from the hand to pending, so it is never in both places. The pointer has to
    // be read before erase removes its slot.
    _pendingCard = *held;
    hand.erase(held);
}

// ---- plain play ----

void VarkandeEngine::playNormalStone(int x, int y) {
    _requireNoPendingCard();
    // The position is taken before the move but stored only once playMove has returned. If the
    // move is rejected with an exception, the older snapshot stays in force.
    BlockSnapshot before = _currentSnapshot();
    _game.playMove(x, y);
    _blockSnapshot = std::move(before);
}

void VarkandeEngine::pass() {
    _requireNoPendingCard();
    // A pass replaces the snapshot too, so a block that follows it goes back to the moment before
    // the pass.
    BlockSnapshot before = _currentSnapshot();
    _game.pass();
    _blockSnapshot = std::move(before);
}

void VarkandeEngine::resign() { _game.resign(); }

// ---- the card kinds ----

void VarkandeEngine::resolveSkipTurn() {
    _requireRunning();
    _finish(_takePending(JokerCardKind::skipTurn));
}

void VarkandeEngine::resolveBlockLastMove() {
    _requireRunning();
    const JokerCard& card = _takePending(JokerCardKind::blockLastMove);
    if (!_blockSnapshot) {
        throw VarkandeIllegalActionException("İptal edilecek bir önceki hamle yok.");
    }
    // Board, prisoners and player to move go back together. Cards are not part of the snapshot, so
    // those spent by the cancelled action stay spent.
    _game.setBoard(_blockSnapshot->board);
    _setPrisoners(_blockSnapshot->captures);
    // The turn returns to the player whose action was cancelled: if Black played and White blocks,
    // Black is to move again. _finish is not used here because it would hand the turn over once
    // more.
    _game.setCurrentPlayer(_blockSnapshot->player);
    // Dropping the snapshot keeps a second block from restoring the same position again.
    _blockSnapshot.reset();
    _pendingCard = nullptr;
    _discard.push_back(&card);
}

void VarkandeEngine::resolveDrawBonusMove(int x, int y) {
    _requireRunning();
    if (!_pendingCard || _pendingCard->kind != JokerCardKind::drawBonus) {
        throw VarkandeIllegalActionException("Bekleyen bir bonus çekiliş kartı yok.");
    }
    const StoneColor mover = _game.currentPlayer();
    _game.playMove(x, y);
    // Gives the turn back to the same player after the stone, so that another card can be drawn.
    // The card is discarded only after playMove has accepted the point.
    _game.setCurrentPlayer(mover);
    _discard.push_back(_pendingCard);
    _pendingCard = nullptr;
}

void VarkandeEngine::resolveFreePlacement(const std::vector<Point>& points) {
    _requireRunning();
    const JokerCard& card = _takePending(JokerCardKind::freePlacement);
    // The count is checked before any stone is laid, and it comes from the card: vk32 asks for 3
    // points and vk33 for 2.
    _requirePointCount(points.size(), card.count);
    _place(points, _game.currentPlayer(), true);
    _finish(card);
}

void VarkandeEngine::resolveIllegalMoves(const std::vector<Point>& points) {
    _requireRunning();
    const JokerCard& card = _takePending(JokerCardKind::illegalMovesAllowed);
    _requirePointCount(points.size(), card.count);
    // The stones laid are the opponent's, so whatever they capture belongs to the mover and is
    // added to the opponent's prisoners. Passing false switches off the suicide test.
    _place(points, opponentOf(_game.currentPlayer()), false);
    _finish(card);
}

void VarkandeEngine::resolveFirstLineThree(const std::vector<Point>& points) {
    _requireRunning();
    const JokerCard& card = _takePending(JokerCardKind::firstLineThree);
    _requirePointCount(points.size(), 3);
    const int last = _game.boardSize() - 1;
    for (const Point& p : points) {
        // A point is refused only if it misses all four edges, so corners and any side will do,
        // and the three points need not share one.
        if (p.x != 0 && p.y != 0 && p.x != last && p.y != last) {
            throw VarkandeIllegalActionException("Bütün noktalar tahtanın kenar çizgisinde olmalı.");
        }
    }
    _place(points, _game.currentPlayer(), true);
    _finish(card);
}

void VarkandeEngine::resolveSacrificeStones(const std::vector<int>& indexes) {
    _requireRunning();
    const JokerCard& card = _takePending(JokerCardKind::sacrificeStones);
    _requirePointCount(indexes.size(), card.count);
    const StoneColor mover = _game.currentPlayer();
    // Checks ownership and repeats before the copy is changed, since the prisoner count below is
    // taken from the number of indexes.
    _requireStonesOf(indexes, mover, kNotOwnStone);
    GoBoard next = _game.board();
    for (int index : indexes) next.setAtIndex(index, StoneColor::empty);
    _game.setBoard(next);
    const StoneColor receiver = opponentOf(mover);
    // The removed stones count as prisoners of the opponent, just as if they had been captured in
    // play.
    _game.setCaptures(receiver, _game.captures(receiver) + static_cast<int>(indexes.size()));
    _finish(card);
}

void VarkandeEngine::resolveCaptureStones(const std::vector<int>& indexes) {
    _requireRunning();
    const JokerCard& card = _takePending(JokerCardKind::captureStones);
    _requirePointCount(indexes.size(), card.count);
    const StoneColor mover = _game.currentPlayer();
    _requireStonesOf(indexes, opponentOf(mover), kNotOpponentStone);
    GoBoard next = _game.board();
    for (int index : indexes) next.setAtIndex(index, StoneColor::empty);
    _game.setBoard(next);
    // Here the stones come from the opponent and the mover gets the prisoners, the reverse of a
    // sacrifice.
    _game.setCaptures(mover, _game.captures(mover) + static_cast<int>(indexes.size()));
    _finish(card);
}

void VarkandeEngine::resolveSwapStones(const std::vector<int>& indexes) {
    _requireRunning();
    const JokerCard& card = _takePending(JokerCardKind::swapStones);
    _requirePointCount(indexes.size(), card.count);
    const StoneColor mover = _game.currentPlayer();
    _requireStonesOf(indexes, opponentOf(mover), kNotOpponentStone);
    GoBoard next = _game.board();
    // The stones change colour where they stand. No prisoners are counted, and no group is tested
    // for liberties.
    for (int index : indexes) next.setAtIndex(index, mover);
    _game.setBoard(next);
    _finish(card);
}

// ---- shapes ----

void VarkandeEngine::placeShapeStone(int x, int y) {
    _requireRunning();
    if (!_shape) {
        if (!_pendingCard || !_pendingCard->isShape()) {
            throw VarkandeIllegalActionException(kNoSuitablePendingCard);
        }
        const StoneColor mover = _game.currentPlayer();
        // The first stone opens the shape and records the board and prisoners as they were, which
        // is what clearShapeInProgress goes back to. The stone colour is fixed here for the whole
        // shape.
        _shape = ShapeInProgress{
            _pendingCard,
            _pendingCard->kind == JokerCardKind::shapeSelf ? mover : opponentOf(mover),
            {},
            _game.board(),
            _prisoners(),
        };
    }
    if (_shape->placedPoints.size() >= _shape->card->shape.size()) {
        throw VarkandeIllegalActionException(
            "Bu kart için gereken taş sayısına zaten ulaştın — Onayla'ya bas.");
    }
    const Point point{x, y};
    const auto& placed = _shape->placedPoints;
    // Tested before _place, so that the player gets this message and not the one for an occupied
    // point.
    if (std::find(placed.begin(), placed.end(), point) != placed.end()) {
        throw VarkandeIllegalActionException("Bu noktaya zaten taş koydun.");
    }
    // Stones are laid one by one, so captures and suicide are settled after each, unlike the other
    // placement cards, which lay all their points first. The point is recorded only if this does
    // not throw.
    _place({point}, _shape->color, true);
    _shape->placedPoints.push_back(point);
}

int VarkandeEngine::shapeRequiredCount() const {
    return _shape ? static_cast<int>(_shape->card->shape.size()) : 0;
}

void VarkandeEngine::confirmShapePlacement() {
    _requireRunning();
    if (!_shape || _shape->placedPoints.size() != _shape->card->shape.size()) {
        throw VarkandeIllegalActionException("Önce kartın gerektirdiği kadar taş yerleştirmelisin.");
    }
    // A mismatch changes nothing: the stones stay on the board and the shape stays open until the
    // player clears it.
    if (!_matchesShape(_shape->placedPoints, _shape->card->shape)) {
        throw VarkandeIllegalActionException(
            "Yerleştirdiğin taşlar karttaki şekle uymuyor — Temizle'ye basıp tekrar dene.");
    }
    // The pointer is copied before _shape is reset, as it is stored inside that object.
    const JokerCard* card = _shape->card;
    _pendingCard = nullptr;
    _discard.push_back(card);
    _shape.reset();
    _advanceTurn();
}

void VarkandeEngine::clearShapeInProgress() {
    _requireRunning();
    if (!_shape) return;
    // Undoes the captures made by the shape's stones as well as the stones themselves. The card
    // remains pending, so the player can start the pattern afresh.
    _game.setBoard(_shape->startBoard);
    _setPrisoners(_shape->startCaptures);
    _shape.reset();
}

// ---- back to plain Go ----

void VarkandeEngine::requestConvertToNormal(StoneColor color) {
    if (_converted || isOver() || color == StoneColor::empty) return;
    // A colour is entered at most once and empty is refused above, so two entries mean that both
    // players have agreed.
    if (std::find(_convertRequests.begin(), _convertRequests.end(), color) == _convertRequests.end()) {
        _convertRequests.push_back(color);
    }
    if (_convertRequests.size() < 2) return;
    _converted = true;
    _convertRequests.clear();
    // With no card pending, plain stones and passes are accepted again, and the exhausted flag
    // makes any later draw fail.
    _pendingCard = nullptr;
    _shape.reset();
    _deck.clear();
    _discard.clear();
    for (auto& hand : _hands) hand.clear();
    _deckExhausted = true;
}

void VarkandeEngine::cancelConvertRequest(StoneColor color) {
    if (_converted) return;
    // Removing a colour that has made no request does nothing. Once both have agreed, the
    // conversion cannot be withdrawn.
    std::erase(_convertRequests, color);
}

}  // namespace kestrin
