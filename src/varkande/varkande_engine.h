#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/go_game.h"
#include "joker_card.h"
#include "varkande_error.h"

namespace kestrin {

// Prisoner counts of black and white.
struct PrisonerCounts {
    int black = 0;
    int white = 0;
    friend bool operator==(const PrisonerCounts&, const PrisonerCounts&) = default;
};

// A shape card being laid stone by stone, with the position from before its first stone.
struct ShapeInProgress {
    const JokerCard* card = nullptr;
    StoneColor color = StoneColor::empty;
    std::vector<Point> placedPoints;
    GoBoard startBoard{1};
    PrisonerCounts startCaptures;
};

// The position before the latest action, which a blockLastMove card restores.
struct BlockSnapshot {
    GoBoard board{1};
    StoneColor player = StoneColor::empty;
    PrisonerCounts captures;
};

// One game of the card variant: a GoGame with a deck, a discard pile, a hand of kept cards
// per player, the card being resolved, and the fallback to plain Go. Every refusal throws
// VarkandeIllegalActionException and, unless noted, leaves the engine as it was.
class VarkandeEngine {
public:
    // A fresh engine on `game` with the deck shuffled by a generator seeded from
    // std::random_device, or from `shuffleSeed` when one is given.
    explicit VarkandeEngine(GoGame game, std::optional<std::uint64_t> shuffleSeed = std::nullopt);

    const GoGame& game() const { return _game; }
    bool isOver() const { return _game.isOver(); }
    const std::vector<const JokerCard*>& deck() const { return _deck; }
    const std::vector<const JokerCard*>& discard() const { return _discard; }
    std::vector<const JokerCard*> handOf(StoneColor color) const;
    bool deckExhausted() const { return _deckExhausted; }
    const JokerCard* pendingCard() const { return _pendingCard; }
    // Insertion-ordered, without repeats.
    const std::vector<StoneColor>& convertRequests() const { return _convertRequests; }
    bool converted() const { return _converted; }
    const std::optional<ShapeInProgress>& shapeInProgress() const { return _shape; }
    const std::optional<BlockSnapshot>& blockSnapshot() const { return _blockSnapshot; }

    // Draws the first card of the deck that suits the board; it becomes the pending card.
    // Both refusals for an empty or unsuitable deck close the deck for good.
    const JokerCard& drawCard();
    // The pending playWhenever card goes to the mover's hand and the turn passes.
    void keepPendingCardInHand();
    void startPlayingHeldCard(std::string_view cardId);

    // Plain play. Callers pass only points where game().canPlay holds.
    void playNormalStone(int x, int y);
    void pass();
    // The side to move resigns; allowed at any time.
    void resign();

    void resolveSkipTurn();
    void resolveBlockLastMove();
    void resolveDrawBonusMove(int x, int y);
    void resolveFreePlacement(const std::vector<Point>& points);
    void resolveIllegalMoves(const std::vector<Point>& points);
    void resolveFirstLineThree(const std::vector<Point>& points);
    // Point indexes x + y·N.
    void resolveSacrificeStones(const std::vector<int>& indexes);
    void resolveCaptureStones(const std::vector<int>& indexes);
    void resolveSwapStones(const std::vector<int>& indexes);

    // One stone of the pending shape card. The first call starts the shape, which stays
    // started when a later check of the same call fails.
    void placeShapeStone(int x, int y);
    // Stones of the shape in progress; 0 without one.
    int shapeRequiredCount() const;
    // A failed check leaves the placed stones on the board.
    void confirmShapePlacement();
    // Back to the position before the first shape stone; the card stays pending.
    void clearShapeInProgress();

    void requestConvertToNormal(StoneColor color);
    void cancelConvertRequest(StoneColor color);

    // The state document: the keys below in this order, then "consecutivePasses" and
    // "blockSnapshot". The game's move list is not part of it.
    nlohmann::ordered_json toJson() const;
    // An engine rebuilt from a document. Throws VarkandeIllegalActionException with a
    // Turkish message for a document that cannot be a game.
    static VarkandeEngine fromJson(const nlohmann::ordered_json& document);
    // Overwrites the card piles, the pending card, the conversion state, the shape in
    // progress and the block snapshot. A rejected document changes nothing.
    void restoreFrom(const nlohmann::ordered_json& document);

private:
    struct Unshuffled {};
    VarkandeEngine(GoGame game, Unshuffled);

    // Everything restoreFrom overwrites, read and checked before anything changes.
    struct CardState;
    static CardState _readCardState(const nlohmann::ordered_json& document, int boardSize);
    void _applyCardState(CardState state);

    void _requireRunning() const;
    BlockSnapshot _currentSnapshot() const;
    void _snapshot();
    void _requireNoPendingCard() const;
    const JokerCard& _takePending(JokerCardKind kind) const;
    void _finish(const JokerCard& card);
    void _advanceTurn();
    bool _isResolvableNow(const JokerCard& card) const;
    static int _countColor(const GoBoard& board, StoneColor color);
    static int _countEdgeEmpty(const GoBoard& board);
    bool _shapeFitsSomewhere(const std::vector<Point>& shape) const;
    void _place(const std::vector<Point>& points, StoneColor color, bool checkSuicide);
    static bool _matchesShape(const std::vector<Point>& points, const std::vector<Point>& shape);
    static void _requirePointCount(size_t given, int required);
    // The indexes on the board each holding a stone of `color`, else the refusal `message`.
    void _requireStonesOf(const std::vector<int>& indexes, StoneColor color,
                          const char* message) const;
    PrisonerCounts _prisoners() const;
    void _setPrisoners(const PrisonerCounts& counts);
    std::vector<const JokerCard*>& _handOf(StoneColor color);

    GoGame _game;
    std::vector<const JokerCard*> _deck;
    std::vector<const JokerCard*> _discard;
    std::array<std::vector<const JokerCard*>, 2> _hands;  // black, white
    bool _deckExhausted = false;
    const JokerCard* _pendingCard = nullptr;
    std::vector<StoneColor> _convertRequests;
    bool _converted = false;
    std::optional<ShapeInProgress> _shape;
    std::optional<BlockSnapshot> _blockSnapshot;
};

}  // namespace kestrin
