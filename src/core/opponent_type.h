#pragma once

#include <optional>
#include <string_view>

namespace kestrin {

// Stored by name in game records ("opponent").
enum class OpponentType { humanVsHuman = 0, humanVsAi = 1 };

std::string_view opponentTypeName(OpponentType type);
std::optional<OpponentType> opponentTypeFromName(std::string_view name);

}  // namespace kestrin
