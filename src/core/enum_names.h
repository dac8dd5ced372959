/*
 * Linear lookups in both directions over one table of value and name pairs; the first match wins.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace kestrin::detail {

// Name tables for enumerations that records store by name.
template <typename Enum, size_t N>
std::optional<Enum> fromName(const std::array<std::pair<Enum, std::string_view>, N>& names,
                             std::string_view name) {
    for (const auto& [value, text] : names) {
        if (text == name) return value;
    }
    return std::nullopt;
}

template <typename Enum, size_t N>
std::string_view nameOf(const std::array<std::pair<Enum, std::string_view>, N>& names, Enum value) {
    for (const auto& [candidate, text] : names) {
        if (candidate == value) return text;
    }
    // A value missing from the table gets the first entry's name, so the table needs at least one
    // entry.
    return names[0].second;
}

}  // namespace kestrin::detail
