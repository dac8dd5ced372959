/*
 * Turns a joker card into what the interface needs to show it: a colour, a pictogram, two Turkish
 * texts, a number of points to pick and the stone colour of its diagrams. The functions keep no
 * state and don't call one another; each result depends on the arguments alone. Both texts and
 * varkandeRequiredCount describe the same action, so a change to how many stones a kind takes
 * belongs in all three. The colour, pictogram and text switches have no default, which lets a
 * compiler with switch warnings report a kind that was added but not handled.
 */
#include "ui/widgets/varkande_card_style.h"

namespace kestrin {

// A colour doesn't identify a kind: shapeSelf shares one with firstLineThree, and shapeOpponent
// shares one with illegalMovesAllowed. QColor's constructor for a 32-bit value ignores the top
// byte, so these colours are opaque whatever the first two hex digits say.
QColor varkandeCardColor(JokerCardKind kind) {
    switch (kind) {
    case JokerCardKind::shapeSelf:
    case JokerCardKind::firstLineThree: return QColor(0xFF2A9D8Fu);
    case JokerCardKind::shapeOpponent:
    case JokerCardKind::illegalMovesAllowed: return QColor(0xFFC1272Du);
    case JokerCardKind::swapStones: return QColor(0xFF7B2CBFu);
    case JokerCardKind::captureStones: return QColor(0xFF2D6A4Fu);
    case JokerCardKind::sacrificeStones: return QColor(0xFFBB4D00u);
    case JokerCardKind::freePlacement: return QColor(0xFF1D6FA5u);
    case JokerCardKind::drawBonus: return QColor(0xFFB8860Bu);
    case JokerCardKind::skipTurn: return QColor(0xFF546E7Au);
    case JokerCardKind::blockLastMove: return QColor(0xFF3F37C9u);
    }
    // Reached only by a value that is none of the listed kinds, such as one cast from an integer;
    // it gets the same colour as skipTurn.
    return QColor(0xFF546E7Au);
}

CardSymbol varkandeCardSymbol(JokerCardKind kind) {
    switch (kind) {
    case JokerCardKind::shapeSelf:
    case JokerCardKind::shapeOpponent: return CardSymbol::grid;
    case JokerCardKind::firstLineThree: return CardSymbol::horizontalLine;
    case JokerCardKind::swapStones: return CardSymbol::swap;
    case JokerCardKind::captureStones: return CardSymbol::arrowInwards;
    case JokerCardKind::sacrificeStones: return CardSymbol::arrowOutwards;
    case JokerCardKind::freePlacement: return CardSymbol::scatteredDots;
    case JokerCardKind::drawBonus: return CardSymbol::cardStack;
    case JokerCardKind::skipTurn: return CardSymbol::noEntry;
    case JokerCardKind::blockLastMove: return CardSymbol::undoArrow;
    case JokerCardKind::illegalMovesAllowed: return CardSymbol::warningTriangle;
    }
    return CardSymbol::grid;
}

// The count is filled in only where a text holds a %1 marker: captureStones with a count of 2
// reads "Rakibin 2 taşını doğrudan esir al.". For the remaining kinds card.count has no effect on
// the text.
QString describeVarkandeCard(const JokerCard& card) {
    const QString n = QString::number(card.count);
    switch (card.kind) {
    case JokerCardKind::shapeSelf: return QStringLiteral("Bu şekli kendi taşınla tahtaya yerleştir.");
    // The 3 is part of the text and card.count is not used, in step with the fixed 3 in
    // varkandeRequiredCount.
    case JokerCardKind::firstLineThree:
        return QStringLiteral("Kenar çizgisinde (1. sıra) 3 noktaya taş diz.");
    case JokerCardKind::shapeOpponent:
        return QStringLiteral("Bu şekli rakibin taşlarıyla tahtaya yerleştir.");
    case JokerCardKind::swapStones:
        return QStringLiteral("Rakibin %1 taşını kaldır, yerine kendi taşını koy.").arg(n);
    case JokerCardKind::captureStones: return QStringLiteral("Rakibin %1 taşını doğrudan esir al.").arg(n);
    case JokerCardKind::sacrificeStones:
        return QStringLiteral("Kendi %1 taşını kaldır, rakibe esir ver.").arg(n);
    case JokerCardKind::freePlacement: return QStringLiteral("Dilediğin %1 noktaya taş oyna.").arg(n);
    case JokerCardKind::drawBonus: return QStringLiteral("Tahtaya bir taş koy, sonra tekrar kart çek.");
    case JokerCardKind::skipTurn: return QStringLiteral("Bu turu kaybediyorsun.");
    case JokerCardKind::blockLastMove:
        return QStringLiteral(
            "Dilediğin an rakibin son hamlesini iptal edebilirsin — elinde tutuluyor.");
    case JokerCardKind::illegalMovesAllowed:
        return QStringLiteral("Rakibin taşıyla, yasak hamle kontrolü olmadan %1 hamle yap.").arg(n);
    }
    return {};
}

QString varkandeBannerInstruction(const JokerCard& card) {
    const QString n = QString::number(card.count);
    switch (card.kind) {
    case JokerCardKind::shapeSelf:
        return QStringLiteral("Bu şekli tahtada dilediğin yere kendi taşınla diz — nereye koyacağını "
                              "sen seçersin. Bitirince Onayla.");
    case JokerCardKind::firstLineThree:
        return QStringLiteral("Tahtanın kenar çizgisinden 3 boş nokta seç, sonra Onayla.");
    case JokerCardKind::shapeOpponent:
        return QStringLiteral("Bu şekli tahtada dilediğin yere RAKİP taşıyla diz — nereye koyacağını "
                              "sen seçersin. Bitirince Onayla.");
    case JokerCardKind::swapStones:
        return QStringLiteral(
                   "Rakibin %1 taşını seç (kaldırılıp yerine kendi taşın konacak), sonra Onayla.")
            .arg(n);
    case JokerCardKind::captureStones:
        return QStringLiteral("Rakibin %1 taşını seç (doğrudan esir alınacak), sonra Onayla.").arg(n);
    case JokerCardKind::sacrificeStones:
        return QStringLiteral(
                   "Kendi %1 taşını seç (kaldırılıp rakibe esir verilecek), sonra Onayla.")
            .arg(n);
    case JokerCardKind::freePlacement: return QStringLiteral("%1 boş nokta seç, sonra Onayla.").arg(n);
    case JokerCardKind::drawBonus:
        return QStringLiteral("Tahtaya normal bir taş oyna — sıra sende kalacak, sonra tekrar kart "
                              "çekebilirsin.");
    case JokerCardKind::skipTurn:
        return QStringLiteral("Bu turu kaybediyorsun — otomatik olarak bitirildi.");
    case JokerCardKind::blockLastMove:
        return QStringLiteral("Dilediğin an rakibin bir önceki hamlesini iptal edebilirsin.");
    case JokerCardKind::illegalMovesAllowed:
        return QStringLiteral(
                   "RAKİP taşıyla, yasak hamle kontrolü olmadan %1 boş nokta seç, sonra Onayla.")
            .arg(n);
    }
    return {};
}

// Both shape kinds end at 0 together with drawBonus, skipTurn and blockLastMove, although their
// banner asks for stones. So 0 means that this function gives no number, not that the board stays
// untouched.
int varkandeRequiredCount(const JokerCard& card) {
    switch (card.kind) {
    case JokerCardKind::firstLineThree: return 3;
    case JokerCardKind::swapStones:
    case JokerCardKind::captureStones:
    case JokerCardKind::sacrificeStones:
    case JokerCardKind::freePlacement:
    case JokerCardKind::illegalMovesAllowed: return card.count;
    // Because of this default, a newly added kind counts as 0 until it gets a case above.
    default: return 0;
    }
}

StoneColor varkandeDiagramStoneColor(const JokerCard& card, StoneColor drawer) {
    return card.kind == JokerCardKind::shapeOpponent ? opponentOf(drawer) : drawer;
}

}  // namespace kestrin
