#include "host/FolderLock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/Interrupts.h"

namespace host {

namespace {
constexpr std::chrono::milliseconds kPoll{50};
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_); // releases the lock
}

namespace {

// The process id the holder wrote into the lock file.
std::string Holder(int fd) {
    char text[32] = {};
    ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    std::string holder;
    for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) holder += text[i];
    return "process " + (holder.empty() ? std::string("(unknown)") : holder);
}

} // namespace

FolderLock::Result FolderLock::Take(const std::filesystem::path& lockFile, const std::string& what,
                                    std::chrono::milliseconds wait,
                                    const std::function<void(const std::string&)>& waiting) {
    // Never through a link, and never anything but a regular file (a FIFO
    // would block the open, a device is not the run's to write).
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        why_ = lockFile.string() + ": cannot create the lock file (" +
               (errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno)) + ")";
        return Result::Failed;
    }
    // A hard link would have the pid written into a file of another name.
    struct stat info;
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
        why_ = lockFile.string() + ": cannot create the lock file (it is not a regular file of its own)";
        return Result::Failed;
    }
    auto deadline = std::chrono::steady_clock::now() + wait;
    bool told = false;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            why_ = lockFile.string() + ": cannot lock (" + std::strerror(errno) + ")";
            return Result::Failed;
        }
        if (host::InterruptSignal() != 0) return Result::Interrupted;
        if (std::chrono::steady_clock::now() >= deadline) {
            char waited[32];
            std::snprintf(waited, sizeof waited, "%g", std::chrono::duration<double>(wait).count());
            why_ = what + " is in use by " + Holder(fd_) + " (waited " + waited + " s)";
            return Result::Busy;
        }
        if (!told && waiting) {
            waiting("waiting for " + what + ", in use by " + Holder(fd_));
            told = true;
        }
        std::this_thread::sleep_for(kPoll);
    }
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        why_ = lockFile.string() + ": cannot write (" + std::strerror(errno) + ")";
        return Result::Failed;
    }
    return Result::Locked;
}

} // namespace host
