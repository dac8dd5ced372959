// The state document of a variant game: writing, and reading with full validation, since
// documents arrive from the other player's client.
#include <cmath>
#include <limits>
#include <string>

#include "varkande_engine.h"

namespace kestrin {

using Json = nlohmann::ordered_json;

// The fields match the engine's members from _deck to _blockSnapshot one for one. A new member of
// that group has to be added here, in _readCardState, in _applyCardState and in toJson, or it is
// lost on a round trip. The card pointers come from findJokerCard and own nothing.
struct VarkandeEngine::CardState {
    std::vector<const JokerCard*> deck;
    std::vector<const JokerCard*> discard;
    // Index 0 is black's hand and index 1 white's, as in the engine's _hands.
    std::array<std::vector<const JokerCard*>, 2> hands;
    bool deckExhausted = false;
    const JokerCard* pendingCard = nullptr;
    std::vector<StoneColor> convertRequests;
    bool converted = false;
    std::optional<ShapeInProgress> shape;
    std::optional<BlockSnapshot> blockSnapshot;
};

namespace {

// Prisoner counts above this are refused: no game comes near it, and it keeps the sums
// that card actions make far from overflow.
constexpr long long kMaxPrisoners = 1000000;

// Being noreturn, it lets the readers go straight on after a failed check. requiredKey, for
// instance, dereferences its iterator right after the call without a branch of its own.
[[noreturn]] void reject(const std::string& detail) {
    throw VarkandeIllegalActionException("Geçersiz oyun durumu: " + detail);
}

std::string quoted(const std::string& key) { return "\"" + key + "\""; }

// Optional keys count as absent when missing or null.
const Json* optionalKey(const Json& object, const char* key) {
    // The returned pointer refers into the caller's document, so it is valid only while that
    // document lives and is not changed.
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

// Unlike optionalKey, a null value counts as present here and goes on to the caller's type check.
// A null "deck" is therefore refused for not being an array, not for being missing.
const Json& requiredKey(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) reject(quoted(key) + " alanı eksik.");
    return *found;
}

// A whole number, written as an integer or as a number with a zero fraction (1.0).
std::optional<long long> wholeNumber(const Json& value) {
    // This test must come before is_number_integer(), which is also true for unsigned values.
    // Without it a number above 9223372036854775807 would not fit long long and could turn
    // negative.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(u);
    }
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The negated comparison also refuses NaN, for which every comparison is false. Below 1e15
        // a double holds whole numbers exactly, so 3.0 gives 3 while 3.5 differs from its
        // truncated value and is refused.
        if (!(std::fabs(d) < 1e15) || d != std::trunc(d)) return std::nullopt;
        return static_cast<long long>(d);
    }
    return std::nullopt;
}

// The range is checked on the long long, before the narrowing to int. A value such as 4294967297
// is thus refused instead of wrapping to 1. Both bounds are inclusive, and a value that is not a
// whole number gets the same message as one out of range.
int readInt(const Json& value, const std::string& key, long long min, long long max) {
    const auto number = wholeNumber(value);
    if (!number || *number < min || *number > max) {
        reject(quoted(key) + " " + std::to_string(min) + " ile " + std::to_string(max) +
               " arasında bir tamsayı olmalı.");
    }
    return static_cast<int>(*number);
}

// The range 1 to 2 leaves out 0, which readCells accepts for a point but which is no player.
StoneColor readPlayer(const Json& value, const std::string& key) {
    return static_cast<StoneColor>(readInt(value, key, 1, 2));
}

// The key is used for the lookup and the path for the message, so that a nested count is reported
// as "shape.startCapturesBlack". A missing or null count reads as 0.
int readPrisoners(const Json& object, const char* key, const std::string& path) {
    const Json* value = optionalKey(object, key);
    return value ? readInt(*value, path, 0, kMaxPrisoners) : 0;
}

// Missing or null means false. The numbers 0 and 1 are refused, since only a JSON boolean passes.
bool readFlag(const Json& document, const char* key) {
    const Json* value = optionalKey(document, key);
    if (!value) return false;
    if (!value->is_boolean()) reject(quoted(key) + " true ya da false olmalı.");
    return value->get<bool>();
}

// The length is compared with the board before the loop, because indexing a const JSON array past
// its end is undefined. A board of size 9 needs exactly 81 values, in the index order x + y·N that
// cellsJson writes.
GoBoard readCells(const Json& value, const std::string& key, int boardSize) {
    if (!value.is_array()) reject(quoted(key) + " bir dizi olmalı.");
    GoBoard board(boardSize);
    if (static_cast<int>(value.size()) != board.totalPoints()) {
        reject(quoted(key) + " " + std::to_string(board.totalPoints()) + " değer içermeli (verilen: " +
               std::to_string(value.size()) + ").");
    }
    for (int i = 0; i < board.totalPoints(); ++i) {
        board.setAtIndex(i, static_cast<StoneColor>(readInt(value[i], key + " değerleri", 0, 2)));
    }
    return board;
}

// Every card id is known and appears in one place only.
class CardReader {
public:
    // Looks the id up in the joker deck and marks its place as used, so a second appearance of the
    // same id throws. The method therefore has a side effect: call it once for each place where a
    // card lies, not for a mere mention of the card.
    const JokerCard* card(const Json& value, const std::string& key) {
        if (!value.is_string()) reject(quoted(key) + " kart kimliği (metin) olmalı.");
        // The is_string() check has to come first, since get_ref on another type throws the JSON
        // library's own exception and not the Turkish refusal.
        const std::string& id = value.get_ref<const std::string&>();
        const JokerCard* found = findJokerCard(id);
        if (!found) reject("bilinmeyen kart kimliği " + quoted(id) + ".");
        // The pointer difference gives the card's index in jokerDeck(). This relies on
        // findJokerCard returning a pointer into that same contiguous storage.
        const auto position = static_cast<size_t>(found - jokerDeck().data());
        if (_seen[position]) reject(quoted(id) + " kartı birden fazla yerde geçiyor.");
        _seen[position] = true;
        return found;
    }

    // The document's order is kept, which matters for the deck, since drawCard looks for the first
    // card that suits the board. An empty array is a valid pile, but a missing key is not.
    std::vector<const JokerCard*> pile(const Json& document, const char* key) {
        const Json& value = requiredKey(document, key);
        if (!value.is_array()) reject(quoted(key) + " bir dizi olmalı.");
        std::vector<const JokerCard*> cards;
        for (const Json& id : value) cards.push_back(card(id, key));
        return cards;
    }

private:
    // One flag per card of jokerDeck(). The flags span all piles only when a single reader serves
    // the whole document.
    std::vector<bool> _seen = std::vector<bool>(jokerDeck().size(), false);
};

Json cellsJson(const GoBoard& board) {
    Json cells = Json::array();
    for (int i = 0; i < board.totalPoints(); ++i) cells.push_back(static_cast<int>(board.atIndex(i)));
    return cells;
}

Json idsJson(const std::vector<const JokerCard*>& cards) {
    Json ids = Json::array();
    for (const JokerCard* card : cards) ids.push_back(card->id);
    return ids;
}

// An empty optional is written as null, which optionalKey later reads as absent, so the value
// survives a round trip.
template <typename T>
Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

// ordered_json keeps keys in the order of insertion, so the order of these assignments is the
// order of the document. Cards are written by id, and colours and the end reason as their integer
// values, which the readers turn back through findJokerCard and range-checked casts.
Json VarkandeEngine::toJson() const {
    const GoBoard& board = _game.board();
    Json document;
    document["boardSize"] = _game.boardSize();
    document["komi"] = _game.komi();
    document["cells"] = cellsJson(board);
    document["currentPlayer"] = static_cast<int>(_game.currentPlayer());
    document["capturesBlack"] = _game.captures(StoneColor::black);
    document["capturesWhite"] = _game.captures(StoneColor::white);
    document["koPoint"] = orNull(_game.koPoint());
    document["endReason"] = static_cast<int>(_game.endReason());
    document["winner"] = _game.winner() ? Json(static_cast<int>(*_game.winner())) : Json(nullptr);
    document["finalMargin"] = orNull(_game.margin());
    document["deck"] = idsJson(_deck);
    document["discard"] = idsJson(_discard);
    document["handBlack"] = idsJson(_hands[0]);
    document["handWhite"] = idsJson(_hands[1]);
    document["deckExhausted"] = _deckExhausted;
    document["pendingCard"] = _pendingCard ? Json(_pendingCard->id) : Json(nullptr);
    document["converted"] = _converted;
    Json requests = Json::array();
    for (StoneColor color : _convertRequests) requests.push_back(static_cast<int>(color));
    document["convertRequests"] = requests;
    if (_shape) {
        Json placed = Json::array();
        // A braced list of two numbers is appended as an array, so the point (3, 4) becomes [3,
        // 4], the pair form that _readCardState requires.
        for (const Point& p : _shape->placedPoints) placed.push_back({p.x, p.y});
        document["shape"] = {
            {"cardId", _shape->card->id},
            {"color", static_cast<int>(_shape->color)},
            {"placedPoints", placed},
            {"startCells", cellsJson(_shape->startBoard)},
            {"startCapturesBlack", _shape->startCaptures.black},
            {"startCapturesWhite", _shape->startCaptures.white},
        };
    } else {
        document["shape"] = nullptr;
    }
    document["consecutivePasses"] = _game.consecutivePasses();
    if (_blockSnapshot) {
        document["blockSnapshot"] = {
            {"cells", cellsJson(_blockSnapshot->board)},
            {"currentPlayer", static_cast<int>(_blockSnapshot->player)},
            {"capturesBlack", _blockSnapshot->captures.black},
            {"capturesWhite", _blockSnapshot->captures.white},
        };
    } else {
        document["blockSnapshot"] = nullptr;
    }
    return document;
}

// One CardReader serves the four piles and the pending card, so a card listed in both the deck and
// a hand is refused at its second place. The pending card must be read before the shape, which is
// checked against it. Missing piles are refused, while missing flags read as false and the other
// missing parts stay empty.
VarkandeEngine::CardState VarkandeEngine::_readCardState(const Json& document, int boardSize) {
    if (!document.is_object()) reject("belge bir JSON nesnesi değil.");
    CardState state;
    CardReader cards;
    state.deck = cards.pile(document, "deck");
    state.discard = cards.pile(document, "discard");
    state.hands[0] = cards.pile(document, "handBlack");
    state.hands[1] = cards.pile(document, "handWhite");
    state.deckExhausted = readFlag(document, "deckExhausted");
    state.converted = readFlag(document, "converted");
    if (const Json* pending = optionalKey(document, "pendingCard")) {
        state.pendingCard = cards.card(*pending, "pendingCard");
    }

    if (const Json* requests = optionalKey(document, "convertRequests")) {
        if (!requests->is_array()) reject(quoted("convertRequests") + " bir dizi olmalı.");
        for (const Json& value : *requests) {
            const StoneColor color = readPlayer(value, "convertRequests değerleri");
            // A repeated request is dropped, not refused, which keeps the list in insertion order
            // without repeats: [2, 1, 2] is read as [2, 1].
            if (std::find(state.convertRequests.begin(), state.convertRequests.end(), color) ==
                state.convertRequests.end()) {
                state.convertRequests.push_back(color);
            }
        }
    }

    if (const Json* shape = optionalKey(document, "shape")) {
        if (!shape->is_object()) reject(quoted("shape") + " bir nesne ya da null olmalı.");
        // The id is compared with the pending card's id and not passed to cards.card(), which has
        // already marked that card and would refuse it as a duplicate.
        const Json& cardId = requiredKey(*shape, "cardId");
        // The shape being laid is the pending card itself, not a card of its own.
        if (!state.pendingCard || !cardId.is_string() ||
            cardId.get_ref<const std::string&>() != state.pendingCard->id) {
            reject(quoted("shape.cardId") + " bekleyen kartla aynı olmalı.");
        }
        if (!state.pendingCard->isShape()) reject(quoted("shape.cardId") + " bir şekil kartı olmalı.");
        ShapeInProgress progress;
        progress.card = state.pendingCard;
        progress.color = readPlayer(requiredKey(*shape, "color"), "shape.color");
        const Json& placed = requiredKey(*shape, "placedPoints");
        // Fewer points than the card's shape has are accepted, since a shape may be only partly
        // laid. A card with a shape of three points allows zero to three entries here.
        if (!placed.is_array() || placed.size() > progress.card->shape.size()) {
            reject(quoted("shape.placedPoints") + " en çok " +
                   std::to_string(progress.card->shape.size()) + " noktalık bir dizi olmalı.");
        }
        for (const Json& pair : placed) {
            // The pair's length must be known before pair[0] and pair[1] are read, because an
            // index past the end of a const array is undefined.
            if (!pair.is_array() || pair.size() != 2) {
                reject(quoted("shape.placedPoints") + " [x, y] çiftlerinden oluşmalı.");
            }
            const Point p{readInt(pair[0], "shape.placedPoints x", 0, boardSize - 1),
                          readInt(pair[1], "shape.placedPoints y", 0, boardSize - 1)};
            // Unlike a repeated conversion request, a repeated point refuses the whole document.
            if (std::find(progress.placedPoints.begin(), progress.placedPoints.end(), p) !=
                progress.placedPoints.end()) {
                reject(quoted("shape.placedPoints") + " aynı noktayı iki kez içeriyor.");
            }
            progress.placedPoints.push_back(p);
        }
        progress.startBoard = readCells(requiredKey(*shape, "startCells"), "shape.startCells", boardSize);
        progress.startCaptures = {readPrisoners(*shape, "startCapturesBlack", "shape.startCapturesBlack"),
                                  readPrisoners(*shape, "startCapturesWhite", "shape.startCapturesWhite")};
        state.shape = std::move(progress);
    }

    if (const Json* snapshot = optionalKey(document, "blockSnapshot")) {
        if (!snapshot->is_object()) reject(quoted("blockSnapshot") + " bir nesne ya da null olmalı.");
        // Braced initialisers are evaluated from left to right, so the first bad key in this order
        // is the one reported. Both counts are required here, whereas the start counts of a shape
        // default to 0.
        state.blockSnapshot = BlockSnapshot{
            readCells(requiredKey(*snapshot, "cells"), "blockSnapshot.cells", boardSize),
            readPlayer(requiredKey(*snapshot, "currentPlayer"), "blockSnapshot.currentPlayer"),
            {readInt(requiredKey(*snapshot, "capturesBlack"), "blockSnapshot.capturesBlack", 0, kMaxPrisoners),
             readInt(requiredKey(*snapshot, "capturesWhite"), "blockSnapshot.capturesWhite", 0, kMaxPrisoners)},
        };
    }
    return state;
}

// Checks nothing itself and expects a state that came from _readCardState. It replaces every card
// member, so nothing of the earlier piles or shape remains.
void VarkandeEngine::_applyCardState(CardState state) {
    _deck = std::move(state.deck);
    _discard = std::move(state.discard);
    _hands = std::move(state.hands);
    _deckExhausted = state.deckExhausted;
    _pendingCard = state.pendingCard;
    _convertRequests = std::move(state.convertRequests);
    _converted = state.converted;
    _shape = std::move(state.shape);
    _blockSnapshot = std::move(state.blockSnapshot);
}

// _readCardState throws before _applyCardState is entered, which is why a rejected document leaves
// the engine unchanged. Only the card keys are read: the "cells", "komi" and "currentPlayer" of
// the document have no effect, and nested boards must fit the size of the current game.
void VarkandeEngine::restoreFrom(const Json& document) {
    _applyCardState(_readCardState(document, _game.boardSize()));
}

// Reads and checks all keys first, then builds the game, and last puts the card state on a new
// engine. The board size comes first because the lengths of the cell lists and the ranges of
// points depend on it.
VarkandeEngine VarkandeEngine::fromJson(const Json& document) {
    // find() on a JSON value that is not an object reports nothing found, so without this check an
    // array would be refused for a missing "boardSize". _readCardState repeats the check because
    // restoreFrom calls it directly.
    if (!document.is_object()) reject("belge bir JSON nesnesi değil.");
    const int boardSize = readInt(requiredKey(document, "boardSize"), "boardSize", 1, kMaxBoardSize);
    const Json& komi = requiredKey(document, "komi");
    if (!komi.is_number()) reject(quoted("komi") + " bir sayı olmalı.");
    const GoBoard board = readCells(requiredKey(document, "cells"), "cells", boardSize);
    const StoneColor currentPlayer = readPlayer(requiredKey(document, "currentPlayer"), "currentPlayer");
    const PrisonerCounts prisoners{readPrisoners(document, "capturesBlack", "capturesBlack"),
                                   readPrisoners(document, "capturesWhite", "capturesWhite")};
    std::optional<int> koPoint;
    if (const Json* ko = optionalKey(document, "koPoint")) {
        // The ko point is a board index, so on a board of size 9 it runs from 0 to 80.
        koPoint = readInt(*ko, "koPoint", 0, board.totalPoints() - 1);
    }
    const Json* endValue = optionalKey(document, "endReason");
    const auto endReason = static_cast<GameEndReason>(endValue ? readInt(*endValue, "endReason", 0, 3) : 0);
    std::optional<StoneColor> winner;
    if (const Json* value = optionalKey(document, "winner")) winner = readPlayer(*value, "winner");
    std::optional<double> margin;
    if (const Json* value = optionalKey(document, "finalMargin")) {
        if (!value->is_number()) reject(quoted("finalMargin") + " bir sayı ya da null olmalı.");
        margin = value->get<double>();
    }
    const Json* passesValue = optionalKey(document, "consecutivePasses");
    const int passes = passesValue ? readInt(*passesValue, "consecutivePasses", 0, 2) : 0;
    CardState cards = _readCardState(document, boardSize);

    GoGame game(boardSize, komi.get<double>());
    game.setBoard(board);
    game.setCurrentPlayer(currentPlayer);
    game.setCaptures(StoneColor::black, prisoners.black);
    game.setCaptures(StoneColor::white, prisoners.white);
    game.setKoPoint(koPoint);
    game.setConsecutivePasses(passes);
    // For a game that has not ended, "winner" and "finalMargin" are still checked above but then
    // dropped.
    if (endReason != GameEndReason::none) game.endWithResult(endReason, winner, margin);

    // The piles are replaced by the document's on the next line, so the deck keeps the order in
    // which it was saved.
    VarkandeEngine engine(std::move(game), Unshuffled{});
    engine._applyCardState(std::move(cards));
    return engine;
}

}  // namespace kestrin
