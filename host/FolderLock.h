#pragma once
// An exclusive lock for the length of a run (on an NVRAM folder, on this
// PC): flock on a lock file, holding the process id of the run that has
// it. A second run waits for it up to a bound, then gives up naming the
// holder. The lock goes with the process, however it ends.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace host {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class Result { Locked, Busy, Interrupted, Failed };
    // Waits up to `wait` for the lock (checking for Ctrl-C or SIGTERM while
    // it waits); `waiting` is told once, naming the holder, when it has to
    // wait. On Busy and Failed, Why() says why in one line. `what` names
    // what the lock guards in those lines ("the NVRAM folder /x").
    Result Take(const std::filesystem::path& lockFile, const std::string& what, std::chrono::milliseconds wait,
                const std::function<void(const std::string&)>& waiting);
    const std::string& Why() const { return why_; }

private:
    int fd_ = -1;
    std::string why_;
};

} // namespace host
