#pragma once

#include <optional>
#include <string_view>

namespace kestrin {

// How a game is presented; stored by name in game records ("gameType").
enum class GameFormat { standard, teaching, demo, memory };

std::string_view gameFormatName(GameFormat format);
std::optional<GameFormat> gameFormatFromName(std::string_view name);

}  // namespace kestrin
