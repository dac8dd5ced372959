#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "local_time.h"

namespace kestrin {

// The local nickname used when no backend is configured.
struct Profile {
    std::string displayName;  // trimmed, never empty
    Timestamp createdAt;

    nlohmann::ordered_json toJson() const;
    // Both keys are required; the name is trimmed and must not be empty. Throws
    // RecordFormatException.
    static Profile fromJson(const nlohmann::ordered_json& json);

    friend bool operator==(const Profile&, const Profile&) = default;
};

// "profile.json" in a folder chosen by the caller. Synchronous and thread-safe.
class ProfileRepository {
public:
    explicit ProfileRepository(std::filesystem::path folder);

    // None when there is no profile or it cannot be read in any way.
    std::optional<Profile> load() const;
    // Creates the folder with its parents when needed, then replaces the file atomically.
    // Throws std::filesystem::filesystem_error.
    void save(const Profile& profile) const;

    std::filesystem::path file() const { return _folder / "profile.json"; }

private:
    std::filesystem::path _folder;
};

}  // namespace kestrin
