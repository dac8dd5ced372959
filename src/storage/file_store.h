#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kestrin {

// Replaces a whole file atomically, in the order the writes were started.
//
// Constructing an OrderedFileWrite takes the next place in the sequence of its target path
// (one sequence per path, shared by every object in this process). `commit` writes the
// content to a new file in the same folder, flushes it to the disk and renames it over the
// target, unless a write started later has already been committed — then it is dropped.
// So the last write started is the one left on disk however the threads interleave, and
// a crash at any moment leaves either the old or the new complete file.
class OrderedFileWrite {
public:
    explicit OrderedFileWrite(std::filesystem::path target);

    // Throws std::filesystem::filesystem_error; the target is then unchanged.
    void commit(std::string_view content) const;

    const std::filesystem::path& target() const { return _target; }

private:
    std::filesystem::path _target;
    std::uint64_t _ticket;
};

// The paths of the regular files directly in `folder`, listed while no ordered write
// renames or removes a file: a directory listing that runs beside a rename may miss the
// renamed entry or see it twice. Ends early at the first listing error, stored in `error`.
std::vector<std::filesystem::path> listFilesBetweenWrites(const std::filesystem::path& folder,
                                                          std::error_code& error);

// The whole content of `file`, or none when it cannot be read or is larger than
// `maxBytes` (a bound on what a stray file can make us allocate). The size is taken from
// the opened file, so a write replacing the path meanwhile cannot cut the read short.
std::optional<std::string> readFileUpTo(const std::filesystem::path& file, std::uintmax_t maxBytes);

// Removes `target` (a missing file is no error) as a write in the same sequence: writes
// started before it no longer land, writes started after it do.
void removeFileInOrder(const std::filesystem::path& target);

}  // namespace kestrin
