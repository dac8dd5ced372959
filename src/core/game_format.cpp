/*
 * Translates GameFormat to text and back through one table, so both directions agree.
 */
#include "game_format.h"

#include "enum_names.h"

namespace kestrin {
namespace {

// Renaming an entry makes gameFormatFromName return nullopt for records stored under the old name.
constexpr std::array<std::pair<GameFormat, std::string_view>, 4> kFormatNames{{
    {GameFormat::standard, "standard"},
    {GameFormat::teaching, "teaching"},
    {GameFormat::demo, "demo"},
    {GameFormat::memory, "memory"},
}};

}  // namespace

std::string_view gameFormatName(GameFormat format) { return detail::nameOf(kFormatNames, format); }

std::optional<GameFormat> gameFormatFromName(std::string_view name) {
    return detail::fromName(kFormatNames, name);
}

}  // namespace kestrin
