#pragma once

#include <QColor>
#include <QString>

#include "core/stone.h"
#include "varkande/joker_card.h"

namespace kestrin {

// The pictogram a card kind shows on its face, its badge and its hand chip.
enum class CardSymbol {
    grid,
    horizontalLine,
    swap,
    arrowInwards,
    arrowOutwards,
    scatteredDots,
    cardStack,
    noEntry,
    undoArrow,
    warningTriangle,
};

QColor varkandeCardColor(JokerCardKind kind);
CardSymbol varkandeCardSymbol(JokerCardKind kind);
// The text of the reveal dialog.
QString describeVarkandeCard(const JokerCard& card);
// The instruction of the pending-card banner.
QString varkandeBannerInstruction(const JokerCard& card);
// Points (or stones) the player chooses before confirming; 0 for kinds that take none.
int varkandeRequiredCount(const JokerCard& card);
// The colour of the stones in a card's diagrams: the opponent's for shapeOpponent, else the
// drawer's.
StoneColor varkandeDiagramStoneColor(const JokerCard& card, StoneColor drawer);

}  // namespace kestrin
