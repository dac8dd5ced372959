/*
 * Builds the fixed card deck with its Turkish and English titles, finds cards by id and computes
 * the orientations of a shape. buildDeck makes each entry with card, which takes its titles from
 * titlesFor, and jokerDeck keeps the result in one static vector that the lookups search.
 * transformShape is independent of the deck and works on any list of points.
 */
#include "joker_card.h"

#include <algorithm>

#include "varkande_error.h"

namespace kestrin {
namespace {

// Plain pointers suffice because titlesFor returns string literals, which live for the whole run;
// card copies them into strings.
struct Titles {
    const char* tr;
    const char* en;
};

// Titles depend on the kind and, for some kinds, the count.
Titles titlesFor(JokerCardKind kind, int count) {
    switch (kind) {
    case JokerCardKind::shapeSelf: return {"Bu şekli oyna", "Play this shape"};
    case JokerCardKind::firstLineThree:
        return {"Birinci sıraya 3 taş oyna", "Play 3 moves on the first line"};
    case JokerCardKind::shapeOpponent:
        return {"Bu şekli rakibin taşlarıyla oyna", "Play this shape with opponent's stones"};
    case JokerCardKind::swapStones:
        switch (count) {
        case 1:
            return {"Rakibin 1 taşını kaldır, yerine kendi taşını koy",
                    "Take out opponent's 1 stone and replace with yours"};
        case 2:
            return {"Rakibin 2 taşını kaldır, yerine kendi taşlarını koy",
                    "Take out opponent's 2 stones and replace with yours"};
        // Any count other than 1 and 2 lands here, so the text fits only 3; a further count needs
        // its own case.
        default:
            return {"Rakibin 3 taşını kaldır, yerine kendi taşlarını koy",
                    "Take out opponent's 3 stones and replace with yours"};
        }
    case JokerCardKind::captureStones:
        return {"Rakibin 2 taşını esir al", "Take 2 of opponent's stones as captures"};
    case JokerCardKind::sacrificeStones:
        if (count == 2) {
            return {"Dilediğin 2 taşını kaldır, rakibe esir ver",
                    "Take out 2 of your stones, give them as captures"};
        }
        return {"Dilediğin 3 taşını kaldır, rakibe esir ver",
                "Take out 3 of your stones, give them as captures"};
    case JokerCardKind::freePlacement:
        if (count == 2) return {"Dilediğin yere 2 taş oyna", "Play two moves wherever you want"};
        return {"Dilediğin yere 3 taş oyna", "Play three moves wherever you want"};
    case JokerCardKind::drawBonus:
        return {"Tahtaya bir taş koy ve kart çek", "Play one move and draw another card"};
    case JokerCardKind::skipTurn: return {"Bu turu atla", "Sorry, skip a turn"};
    case JokerCardKind::blockLastMove:
        return {"Rakibin son hamlesini iptal et", "Block the opponent's last move"};
    case JokerCardKind::illegalMovesAllowed:
        return {"Rakibin taşlarıyla 2 hamle yap, yasak hamle olmasın",
                "Play two moves with opponent's stones (illegal moves allowed)"};
    }
    return {"", ""};
}

JokerCard card(const char* id, JokerCardKind kind, JokerCardTiming timing, int count,
               std::vector<Point> shape = {}) {
    // The titles follow from kind and count, so the count given in the deck has to agree with the
    // number its title names.
    const Titles titles = titlesFor(kind, count);
    return {id, titles.tr, titles.en, kind, timing, std::move(shape), count};
}

std::vector<JokerCard> buildDeck() {
    using K = JokerCardKind;
    constexpr auto now = JokerCardTiming::playImmediately;
    constexpr auto whenever = JokerCardTiming::playWhenever;
    // Entries may share a pattern, as vk01, vk03 and vk19 do; the id tells them apart. Kinds
    // without a pattern leave the shape argument out and get an empty list.
    return {
        card("vk01", K::shapeSelf, now, 0, {{0, 0}, {2, 0}, {1, 1}}),
        card("vk02", K::firstLineThree, now, 3),
        card("vk03", K::shapeSelf, now, 0, {{0, 0}, {2, 0}, {1, 1}}),
        card("vk04", K::shapeSelf, now, 0, {{1, 0}, {0, 1}, {2, 1}}),
        card("vk05", K::shapeSelf, now, 0, {{0, 0}, {0, 1}, {0, 2}}),
        card("vk06", K::shapeSelf, now, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}),
        card("vk07", K::shapeSelf, now, 0, {{2, 0}, {1, 1}, {0, 2}}),
        card("vk08", K::shapeSelf, now, 0, {{0, 0}, {0, 1}}),
        card("vk09", K::shapeSelf, now, 0, {{0, 0}, {0, 2}}),
        card("vk10", K::shapeSelf, now, 0, {{0, 0}, {2, 1}}),
        card("vk11", K::shapeSelf, now, 0, {{0, 0}, {1, 1}}),
        card("vk12", K::shapeSelf, now, 0, {{0, 0}, {1, 0}, {0, 1}}),
        card("vk13", K::shapeSelf, now, 0, {{1, 0}, {0, 1}}),
        card("vk14", K::shapeSelf, now, 0, {{0, 0}, {0, 1}, {1, 1}}),
        card("vk15", K::shapeSelf, now, 0, {{1, 0}, {0, 1}, {2, 1}, {1, 2}}),
        card("vk16", K::shapeSelf, now, 0, {{1, 0}, {2, 0}, {0, 1}, {1, 1}}),
        card("vk17", K::shapeSelf, now, 0, {{0, 0}, {1, 1}, {2, 2}}),
        card("vk18", K::shapeSelf, now, 0, {{1, 0}, {0, 1}, {2, 1}, {1, 2}}),
        card("vk19", K::shapeSelf, now, 0, {{0, 0}, {2, 0}, {1, 1}}),
        card("vk20", K::drawBonus, now, 0),
        card("vk21", K::swapStones, now, 1),
        card("vk22", K::swapStones, now, 2),
        card("vk23", K::swapStones, now, 3),
        card("vk24", K::blockLastMove, whenever, 0),
        card("vk25", K::shapeOpponent, now, 0, {{0, 0}, {2, 0}, {1, 1}}),
        card("vk26", K::shapeOpponent, now, 0, {{0, 0}, {1, 1}}),
        card("vk27", K::shapeOpponent, now, 0, {{0, 0}, {0, 2}}),
        card("vk28", K::shapeOpponent, now, 0, {{0, 0}, {0, 2}}),
        card("vk29", K::sacrificeStones, now, 3),
        card("vk30", K::captureStones, now, 2),
        card("vk31", K::sacrificeStones, now, 2),
        card("vk32", K::freePlacement, whenever, 3),
        card("vk33", K::freePlacement, whenever, 2),
        card("vk34", K::skipTurn, now, 0),
        card("vk35", K::illegalMovesAllowed, whenever, 2),
    };
}

}  // namespace

const std::vector<JokerCard>& jokerDeck() {
    // The vector is const and never grows after this, so pointers to its cards stay valid for the
    // run.
    static const std::vector<JokerCard> deck = buildDeck();
    return deck;
}

const JokerCard* findJokerCard(std::string_view id) {
    const auto& deck = jokerDeck();
    const auto found =
        std::find_if(deck.begin(), deck.end(), [id](const JokerCard& c) { return c.id == id; });
    // &*found turns the iterator into the address of the deck's own card, not of a copy.
    return found == deck.end() ? nullptr : &*found;
}

const JokerCard& jokerCardById(std::string_view id) {
    if (const JokerCard* found = findJokerCard(id)) return *found;
    throw VarkandeIllegalActionException("Bilinmeyen kart: \"" + std::string(id) + "\"");
}

std::vector<Point> transformShape(const std::vector<Point>& shape, bool mirror, int degrees) {
    // For example, (0, 0), (2, 0), (1, 1) at 90 degrees without a mirror become (0, 0), (0, -2),
    // (1, -1), and the final shift by 2 in y gives (0, 2), (0, 0), (1, 1).
    std::vector<Point> points = shape;
    if (mirror) {
        // The mirror has to come before the turns: in the other order, 90 and 270 degrees would
        // give a different orientation.
        for (Point& p : points) p.x = -p.x;
    }
    // Negative angles turn the other way round rather than falling out of the 0–3 range.
    const int turns = ((degrees / 90) % 4 + 4) % 4;
    // The division drops any part below 90, so 135 gives one turn, while -90 gives -1 and from
    // that 3 turns.
    for (int i = 0; i < turns; ++i) {
        // Both new coordinates are computed before the assignment, so -p.x still reads the old x.
        for (Point& p : points) p = {p.y, -p.x};
    }
    // The front() calls below need at least one point.
    if (points.empty()) return points;
    int minX = points.front().x;
    int minY = points.front().y;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
    }
    // With the smallest x and y at 0, the engine can slide a shape over the board from its corner
    // and compare shapes laid anywhere.
    for (Point& p : points) p = {p.x - minX, p.y - minY};
    return points;
}

}  // namespace kestrin
