/*
 * Converts stone colours to names and back; the reverse lookup tries each colour's own name, so
 * both directions agree, and an unknown name gives no value.
 */
#include "stone.h"

namespace kestrin {

std::string_view stoneColorName(StoneColor color) {
    switch (color) {
    case StoneColor::black: return "black";
    case StoneColor::white: return "white";
    case StoneColor::empty: break;
    }
    return "empty";
}

std::optional<StoneColor> stoneColorFromName(std::string_view name) {
    for (auto color : {StoneColor::empty, StoneColor::black, StoneColor::white}) {
        if (stoneColorName(color) == name) return color;
    }
    return std::nullopt;
}

}  // namespace kestrin
