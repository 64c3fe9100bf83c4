#pragma once
// Files the programs create, made so that nothing is written where it does
// not belong: a new file is created under a name no other run uses (the
// process id and a random part) with O_CREAT|O_EXCL|O_NOFOLLOW, so a link or
// a file planted at that name is never opened; it takes its final name by a
// rename, which replaces a link rather than writing through it; until then
// a half-written file is only ever the run's own temporary one.
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

namespace host {

// A random number for a name; calls in one process never repeat one
// another's sequence.
uint32_t UniqueNumber();

// A path for a new file: `base` followed by ".PID.RANDOM" and `suffix`.
// Another call gives another path.
std::string UniqueName(const std::string& base, const std::string& suffix);

// Creates a new regular file at `path` for writing: never through a link,
// never an existing file. The descriptor, or -1 with errno set.
int CreateExclusive(const std::string& path, mode_t mode = 0644);

// Why an existing `path` cannot be replaced by a new file (a folder, FIFO,
// device or socket, after following links), or empty when it can: it is
// missing or a regular file.
std::string NotReplaceable(const std::string& path);

// A file written under a unique temporary name beside its target and
// renamed over the target by Commit. Dropped without Commit (an error, an
// exception, an interrupt), it removes the temporary file.
class NewFile {
public:
    // Throws std::system_error (naming the temporary file) when it cannot be
    // created.
    explicit NewFile(const std::string& target, mode_t mode = 0644);
    // The same with the temporary file at `temporary`, for a folder whose
    // owner knows its temporary names (one attempt).
    NewFile(const std::string& target, const std::string& temporary, mode_t mode = 0644);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // All bytes or false (errno set); goes on after an interrupted call.
    bool Write(const void* bytes, size_t count);
    // Flushes the data to disk, renames the file over the target and makes
    // the rename durable; false (errno set) when any step fails, the
    // temporary file then removed.
    bool Commit();
    const std::string& TemporaryPath() const { return temporary_; }
    int Descriptor() const { return fd_; }

private:
    void Discard();

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

// Flushes the folder holding `path`, so a rename or removal there is
// durable; false when it cannot.
bool SyncFolderOf(const std::string& path);

} // namespace host
