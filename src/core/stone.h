#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrin {

// The declaration order is stored data: variant documents keep colours by index.
enum class StoneColor : std::uint8_t { empty = 0, black = 1, white = 2 };

// The opponent of black is white and vice versa; empty stays empty.
constexpr StoneColor opponentOf(StoneColor color) {
    switch (color) {
    case StoneColor::black: return StoneColor::white;
    case StoneColor::white: return StoneColor::black;
    case StoneColor::empty: break;
    }
    return StoneColor::empty;
}

// "empty", "black", "white": the names game records store.
std::string_view stoneColorName(StoneColor color);
std::optional<StoneColor> stoneColorFromName(std::string_view name);

// A board point: column x from the left, row y from the top, both from 0.
struct Point {
    int x = 0;
    int y = 0;
    friend constexpr auto operator<=>(const Point&, const Point&) = default;
};

}  // namespace kestrin
