/*
 * Gives tests a scratch folder that lives as long as its object, with helpers that write and read
 * files byte for byte.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace kestrin::testing {

// A fresh folder under the system's temporary directory, removed with its content.
class TempFolder {
public:
    TempFolder() {
        // Two random numbers keep test processes running at the same time out of each other's
        // folders.
        std::random_device random;
        _path = std::filesystem::temp_directory_path() /
                ("morvelo-storage-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

inline void writeTextFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string readTextFile(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace kestrin::testing
