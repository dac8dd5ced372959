#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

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

// Removes `target` (a missing file is no error) as a write in the same sequence: writes
// started before it no longer land, writes started after it do.
void removeFileInOrder(const std::filesystem::path& target);

}  // namespace kestrin
