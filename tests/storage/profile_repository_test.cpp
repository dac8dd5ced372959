/*
 * Checks the store of a single user profile in profile.json: a save must load back unchanged,
 * anything unusable must load as no profile, and a failed write must throw. Bad contents are
 * written straight to the file, past the repository.
 */
#include <gtest/gtest.h>

#include "storage/profile_repository.h"
#include "storage/record_format_error.h"
#include "temp_folder.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using testing::readTextFile;
using testing::TempFolder;
using testing::writeTextFile;

class ProfileRepositoryTest : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path folder = temp.path() / "documents" / "kestrin";
    ProfileRepository repository{folder};
};

TEST_F(ProfileRepositoryTest, FirstStartHasNoProfile) {
    EXPECT_EQ(repository.load(), std::nullopt);
    // Loading only looks; the folder must not appear until something is saved.
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(ProfileRepositoryTest, SavedNicknameLoadsExactlyIncludingInnerSpacesAndTurkishLetters) {
    // The double space inside the name must survive, since trimming touches only the ends.
    const Profile profile{"Çağrı  Öztürk ığüşİ", currentTimestamp()};
    repository.save(profile);
    EXPECT_EQ(repository.file(), folder / "profile.json");
    EXPECT_EQ(repository.load(), profile);
    EXPECT_EQ(readTextFile(repository.file()),
              "{\"displayName\":\"Çağrı  Öztürk ığüşİ\",\"createdAt\":\"" +
                  toLocalIsoString(profile.createdAt) + "\"}");
}

TEST_F(ProfileRepositoryTest, CorruptFilesLoadNoneAndASaveReplacesThem) {
    const std::string createdAt = toLocalIsoString(currentTimestamp());
    // The name made of spaces belongs here because nothing is left of it after trimming.
    const std::string corrupt[] = {
        "",
        "{\"displayName\": \"Ali\"",
        "[\"Ali\"]",
        "{\"displayName\":\"Ali\"}",
        "{\"createdAt\":\"" + createdAt + "\"}",
        "{\"displayName\":7,\"createdAt\":\"" + createdAt + "\"}",
        "{\"displayName\":\"   \",\"createdAt\":\"" + createdAt + "\"}",
        "{\"displayName\":\"Ali\",\"createdAt\":\"dün\"}",
        "{\"displayName\":\"Ali\",\"createdAt\":null}",
    };
    fs::create_directories(folder);
    for (const std::string& text : corrupt) {
        writeTextFile(repository.file(), text);
        EXPECT_EQ(repository.load(), std::nullopt) << text;
    }
    const Profile profile{"Ali", currentTimestamp()};
    // The last corrupt text is still in the file, so this save has to overwrite it.
    repository.save(profile);
    EXPECT_EQ(repository.load(), profile);
}

TEST_F(ProfileRepositoryTest, StoredNameIsTrimmedOnReading) {
    fs::create_directories(folder);
    // The doubled backslash puts a JSON escape in the file, so the parsed name ends in a real
    // newline, which must be trimmed too.
    writeTextFile(repository.file(), "{\"displayName\":\"  Ali Veli \\n\",\"createdAt\":\"2026-03-01T10:00:00.000000\"}");
    ASSERT_TRUE(repository.load().has_value());
    EXPECT_EQ(repository.load()->displayName, "Ali Veli");
}

TEST_F(ProfileRepositoryTest, WriteFailuresReachTheCaller) {
    // A regular file in place of the parent folder makes creating the folder fail.
    writeTextFile(temp.path() / "file", "x");
    const ProfileRepository blocked(temp.path() / "file" / "kestrin");
    EXPECT_THROW(blocked.save({"Ali", currentTimestamp()}), fs::filesystem_error);
}

}  // namespace
}  // namespace kestrin
