/*
 * Checks host files and writes whole files, turning each failure into a CommandError that names
 * the file. CheckInputFile and CheckOutputFile only inspect and test paths, so a caller can refuse
 * a bad path before it writes anything.
 */
#include "HostFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "CommandError.h"

namespace tolvexpc {

// Returns the size stat gives, after refusing a missing file, a folder, any other non-regular
// file, or one bigger than limit bytes.
uint64_t CheckInputFile(const std::string& path, uint64_t limit) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) throw CommandError("cannot read " + path + ": " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw CommandError(path + " is a directory");
    if (!S_ISREG(info.st_mode)) throw CommandError(path + " is not a regular file");
    uint64_t size = static_cast<uint64_t>(info.st_size);
    if (size > limit) {
        throw CommandError(path + " is too big: " + std::to_string(size) + " bytes, at most " + std::to_string(limit));
    }
    return size;
}

void CheckOutputFile(const std::string& path) {
    struct stat info;
    const bool existed = ::stat(path.c_str(), &info) == 0;
    if (existed) {
        if (S_ISDIR(info.st_mode)) throw CommandError(path + " is a directory");
        if (!S_ISREG(info.st_mode)) throw CommandError(path + " is not a regular file");
    }
    {
        // Opening in append mode tests that the file can be written without cutting an existing
        // file's bytes.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        if (!out) throw CommandError("cannot write " + path + ": " + std::strerror(errno));
    }
    // A file made only to try it is taken away again: a run refused later
    // leaves nothing behind.
    if (!existed) ::unlink(path.c_str());
}

void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw CommandError("cannot write " + path + ": " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw CommandError("cannot write " + path);
}

} // namespace tolvexpc
