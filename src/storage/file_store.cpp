/*
 * Replaces and removes files so that the operation started last wins, even when several finish out
 * of order. A write takes a numbered ticket for its target when it is constructed; commit writes
 * and flushes a temporary file, then renames it over the target only if no newer ticket has been
 * committed. Removals take tickets from the same sequence, and folder listings hold the same lock
 * as the renames. The ordering covers this process only, since the sequences live in its memory.
 */
#include "file_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <unordered_map>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kestrin {
namespace fs = std::filesystem;
namespace {

struct Sequence {
    std::uint64_t started = 0;
    std::uint64_t committed = 0;
};

// Process-wide sequences by target path. Renames happen under the lock, so deciding
// "newest so far" and putting the file in place are one step.
class Sequences {
public:
    std::uint64_t start(const fs::path& target) {
        std::lock_guard lock(_mutex);
        return ++_byPath[keyOf(target)].started;
    }

    // Runs `action` when `ticket` is newer than every committed one, and marks it
    // committed when the action returns.
    template <typename Action>
    bool commitIfNewest(const fs::path& target, std::uint64_t ticket, Action action) {
        std::lock_guard lock(_mutex);
        Sequence& sequence = _byPath[keyOf(target)];
        // If ticket 2 is committed first, ticket 1 arrives later and is turned away. If the action
        // of ticket 2 throws, `committed` stays as it was and ticket 1 can still go in.
        if (ticket <= sequence.committed) return false;
        action();
        sequence.committed = ticket;
        return true;
    }

    // Runs `action` while no write is being put in place.
    template <typename Action>
    auto betweenCommits(Action action) {
        // The mutex is not recursive, so an action must not call back into this object.
        std::lock_guard lock(_mutex);
        return action();
    }

private:
    // One spelling per file, however the caller wrote the path.
    static std::string keyOf(const fs::path& target) {
        return fs::absolute(target).lexically_normal().string();
    }

    std::mutex _mutex;
    // Entries outlive the removal of their file, so a write older than the removal is still
    // recognised as old.
    std::unordered_map<std::string, Sequence> _byPath;
};

Sequences& sequences() {
    static Sequences instance;
    return instance;
}

[[noreturn]] void throwLastError(const char* what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// Staying in the target's folder keeps the later rename within one file system. The random part
// keeps concurrent writers of one target off each other's temporary file.
fs::path temporaryPathBeside(const fs::path& target) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
    fs::path temporary = target;
    temporary += suffix;
    return temporary;
}

#ifdef _WIN32
int openNew(const fs::path& path) {
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long long writeSome(int fd, const char* data, size_t size) {
    // _write takes an unsigned count and returns an int, so a call is capped at 1 GiB; the loop in
    // writeDurably sends the rest.
    return _write(fd, data, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
}
int flushToDisk(int fd) { return _commit(fd); }
int closeFile(int fd) { return _close(fd); }
void syncFolder(const fs::path&) {}  // NTFS makes the rename durable with the file's metadata
#else
int openNew(const fs::path& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); }
long long writeSome(int fd, const char* data, size_t size) { return ::write(fd, data, size); }
int flushToDisk(int fd) { return ::fsync(fd); }
int closeFile(int fd) { return ::close(fd); }
void syncFolder(const fs::path& folder) {
    // Makes the rename itself durable. Best effort: some file systems refuse it.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
#endif

// Writes `content` to a new file at `path` and flushes it to the disk.
void writeDurably(const fs::path& path, std::string_view content) {
    const int fd = openNew(path);
    if (fd < 0) throwLastError("cannot create file", path);
    size_t written = 0;
    while (written < content.size()) {
        const long long n = writeSome(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Closing may overwrite errno, so the cause of the failed write is kept for the
            // exception.
            const int error = errno;
            closeFile(fd);
            errno = error;
            throwLastError("cannot write file", path);
        }
        written += static_cast<size_t>(n);
    }
    // The flush comes before the caller's rename, so that the target's name does not reach the
    // disk ahead of its content.
    if (flushToDisk(fd) != 0) {
        const int error = errno;
        closeFile(fd);
        errno = error;
        throwLastError("cannot flush file", path);
    }
    if (closeFile(fd) != 0) throwLastError("cannot close file", path);
}

}  // namespace

// The ticket is taken from the member because the parameter has been moved from. Members are
// initialised in declaration order, so _target must be declared before _ticket.
OrderedFileWrite::OrderedFileWrite(fs::path target)
    : _target(std::move(target)), _ticket(sequences().start(_target)) {}

void OrderedFileWrite::commit(std::string_view content) const {
    const fs::path temporary = temporaryPathBeside(_target);
    try {
        // The slow disk work runs outside the lock; only the rename is done under it.
        writeDurably(temporary, content);
        const bool placed = sequences().commitIfNewest(_target, _ticket, [&] {
            fs::rename(temporary, _target);
        });
        if (placed) {
            syncFolder(_target.parent_path());
        } else {
            // An overtaken write is not an error: its content is dropped and commit returns
            // normally. Committing the same object again after a success ends here too, as its
            // ticket is no longer newer.
            fs::remove(temporary);
        }
    } catch (...) {
        // The overload with an error code keeps a failed cleanup from replacing the exception
        // being rethrown.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

// A write started before this call but committed after it is dropped, so the file does not come
// back. A missing file is no error for fs::remove, and the ticket is still committed.
void removeFileInOrder(const fs::path& target) {
    const std::uint64_t ticket = sequences().start(target);
    sequences().commitIfNewest(target, ticket, [&] { fs::remove(target); });
}

std::vector<fs::path> listFilesBetweenWrites(const fs::path& folder, std::error_code& error) {
    return sequences().betweenCommits([&] {
        std::vector<fs::path> files;
        fs::directory_iterator entry(folder, error);
        // On an error the loop stops, and the files found so far are returned with `error` set. An
        // entry whose type cannot be read is left out.
        for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
            std::error_code typeError;
            if (entry->is_regular_file(typeError)) files.push_back(entry->path());
        }
        return files;
    });
}

std::optional<std::string> readFileUpTo(const fs::path& file, std::uintmax_t maxBytes) {
    // Opening at the end makes tellg give the size, so the limit is checked before memory is
    // reserved. With maxBytes 10, a file of 10 bytes is read and one of 11 is refused; an empty
    // file gives an empty string, not nullopt.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uintmax_t>(size) > maxBytes) return std::nullopt;
    in.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that shrank after it was measured gives a short read and is refused rather than
    // returned padded with zeros.
    if (in.gcount() != size) return std::nullopt;
    return text;
}

}  // namespace kestrin
