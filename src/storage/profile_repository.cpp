/*
 * Turns a profile into JSON and back and keeps it in one file. Saving goes through toJson, compact
 * text and an ordered atomic write; loading runs the reverse path and folds a missing file,
 * malformed JSON and a rejected record into an empty result.
 */
#include "profile_repository.h"


#include "json_fields.h"
#include "file_store.h"
#include "record_format_error.h"

namespace kestrin {
namespace {

// A profile is one short name; a larger file is not one.
constexpr std::uintmax_t kMaxProfileFileBytes = 64 * 1024;

std::string trimmedBlanks(const std::string& text) {
    // Blanks are the space and the codes from tab to carriage return, compared by value so that
    // the locale plays no part.
    const auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

nlohmann::ordered_json Profile::toJson() const {
    return {{"displayName", displayName}, {"createdAt", toLocalIsoString(createdAt)}};
}

Profile Profile::fromJson(const nlohmann::ordered_json& json) {
    const auto& object = json_fields::requireObject(json);
    Profile profile;
    profile.displayName = trimmedBlanks(json_fields::requireString(object, "displayName"));
    // Tested after trimming, so a name made of blanks alone is refused like an empty one.
    if (profile.displayName.empty()) json_fields::failUnknownValue("displayName");
    profile.createdAt = json_fields::requireTimestamp(object, "createdAt");
    return profile;
}

ProfileRepository::ProfileRepository(std::filesystem::path folder) : _folder(std::move(folder)) {}

std::optional<Profile> ProfileRepository::load() const {
    const std::optional<std::string> text = readFileUpTo(file(), kMaxProfileFileBytes);
    if (!text) return std::nullopt;
    // With exceptions off, malformed text yields a discarded value, which leaves the try block
    // only the record checks.
    const auto json = json_fields::Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return std::nullopt;
    try {
        return Profile::fromJson(json);
    } catch (const RecordFormatException&) {
        return std::nullopt;
    }
}

void ProfileRepository::save(const Profile& profile) const {
    std::filesystem::create_directories(_folder);
    OrderedFileWrite(file()).commit(json_fields::compactText(profile.toJson()));
}

}  // namespace kestrin
