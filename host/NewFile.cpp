/*
 * Creates files under a temporary name beside their target and renames them into place. UniqueName
 * builds the name from the process id and UniqueNumber, and CreateExclusive opens it only when
 * nothing is there. NewFile is constructed, written through Write, then finished by Commit;
 * dropped before Commit, it closes and unlinks its temporary file.
 */
#include "host/NewFile.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

uint32_t UniqueNumber() {
    static std::atomic<uint32_t> counter{0};
    static const uint32_t seed = std::random_device{}();
    // Only makes a clash unlikely: O_EXCL is what keeps two runs apart.
    std::minstd_rand mix(seed + counter.fetch_add(1) * 2654435761u);
    return static_cast<uint32_t>(mix());
}

std::string UniqueName(const std::string& base, const std::string& suffix) {
    char middle[40];
    std::snprintf(middle, sizeof middle, ".%ld.%08x", static_cast<long>(::getpid()), UniqueNumber());
    return base + middle + suffix;
}

int CreateExclusive(const std::string& path, mode_t mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

std::string NotReplaceable(const std::string& path) {
    struct stat info;
    // stat follows links, so a link to a folder counts as a directory; a missing path or a regular
    // file gives the empty string.
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return "";
    return S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file";
}

bool SyncFolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    // "a/b" gives "a", "/b" gives "/", and a bare name gives the current folder ".".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

NewFile::NewFile(const std::string& target, mode_t mode) : target_(target) {
    // ".NAME.PID.RANDOM.partial" beside the target.
    std::string::size_type slash = target.rfind('/');
    std::string::size_type nameAt = slash == std::string::npos ? 0 : slash + 1;
    // For "/nv/Boot0001" the base is "/nv/.Boot0001", and the temporary file becomes
    // "/nv/.Boot0001.PID.RANDOM.partial".
    std::string base = target.substr(0, nameAt) + "." + target.substr(nameAt);
    // A name taken meanwhile (by a planted file) is passed over for another.
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary_ = UniqueName(base, ".partial");
        fd_ = CreateExclusive(temporary_, mode);
        // Only a name clash tries again; any other open error, or 16 clashes, ends the loop with
        // fd_ at -1 and errno kept for the throw.
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), temporary_);
}

NewFile::NewFile(const std::string& target, const std::string& temporary, mode_t mode)
    : target_(target), temporary_(temporary) {
    fd_ = CreateExclusive(temporary_, mode);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), temporary_);
}

NewFile::~NewFile() { Discard(); }

void NewFile::Discard() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
}

bool NewFile::Write(const void* bytes, size_t count) {
    const auto* next = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        ssize_t written = ::write(fd_, next, count);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        // A write of zero bytes would repeat forever, so it is reported as ENOSPC.
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        next += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool NewFile::Commit() {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    bool done = ::fsync(fd_) == 0;
    // The first failing step's errno is kept, because the later close and unlink can overwrite
    // errno.
    int error = errno;
    if (::close(fd_) != 0 && done) {
        done = false;
        error = errno;
    }
    // fd_ is -1 from here on, so the destructor's Discard does nothing and the failure path below
    // must remove the temporary file itself.
    fd_ = -1;
    if (done && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        done = false;
        error = errno;
    }
    if (!done) {
        ::unlink(temporary_.c_str());
        errno = error;
        return false;
    }
    // The file already has its final name, so true is returned whatever the folder flush gives.
    SyncFolderOf(target_);
    return true;
}

} // namespace host
