/*
 * One table serves both directions between opponent type and stored name, so they cannot disagree;
 * changing a string here stops records written with the old one from matching.
 */
#include "opponent_type.h"

#include "enum_names.h"

namespace kestrin {
namespace {

constexpr std::array<std::pair<OpponentType, std::string_view>, 2> kOpponentNames{{
    {OpponentType::humanVsHuman, "humanVsHuman"},
    {OpponentType::humanVsAi, "humanVsAi"},
}};

}  // namespace

std::string_view opponentTypeName(OpponentType type) { return detail::nameOf(kOpponentNames, type); }

std::optional<OpponentType> opponentTypeFromName(std::string_view name) {
    return detail::fromName(kOpponentNames, name);
}

}  // namespace kestrin
