#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/stone.h"

namespace kestrin {

// The declaration order matters to presentation tables only; cards are stored by id.
enum class JokerCardKind {
    shapeSelf,
    firstLineThree,
    shapeOpponent,
    swapStones,
    captureStones,
    sacrificeStones,
    freePlacement,
    drawBonus,
    skipTurn,
    blockLastMove,
    illegalMovesAllowed,
};

enum class JokerCardTiming {
    playImmediately,  // resolved as soon as it is drawn
    playWhenever,     // may be kept in hand and played on a later turn
};

// One card of the fixed deck. Cards are unique by id and live for the whole run, so the
// engine refers to them by address.
struct JokerCard {
    std::string id;  // "vk01" … "vk35"
    std::string titleTr;
    std::string titleEn;
    JokerCardKind kind;
    JokerCardTiming timing;
    std::vector<Point> shape;  // offsets from the pattern's top left; shape kinds only
    int count = 0;             // stones or points involved; 0 when the kind takes none

    bool isShape() const {
        return kind == JokerCardKind::shapeSelf || kind == JokerCardKind::shapeOpponent;
    }
};

// The 35 cards in their declared order.
const std::vector<JokerCard>& jokerDeck();

// The deck's card with that id, or nullptr.
const JokerCard* findJokerCard(std::string_view id);
// The deck's card with that id; throws VarkandeIllegalActionException for any other id.
const JokerCard& jokerCardById(std::string_view id);

// The shape mirrored (x → −x) when asked, then turned (degrees / 90) quarter turns by
// (x, y) → (y, −x), then shifted so that its smallest x and y are 0. Order is kept.
std::vector<Point> transformShape(const std::vector<Point>& shape, bool mirror, int degrees);

}  // namespace kestrin
