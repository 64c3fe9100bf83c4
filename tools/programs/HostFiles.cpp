/*
 * Checks and writes host files for the host programs, turning each failure into a CommandError
 * that names the path.
 */
#include "HostFiles.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "CommandError.h"
#include "OutputFile.h"

namespace programs {

uint64_t CheckInputFile(const std::string& path, uint64_t limit) {
    struct stat info;
    // stat follows links, so a link is judged by what it points to. The directory test comes
    // before the regular-file test so that a folder gets its own message.
    if (::stat(path.c_str(), &info) != 0) throw CommandError("cannot read " + path + ": " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw CommandError(path + " is a directory");
    if (!S_ISREG(info.st_mode)) throw CommandError(path + " is not a regular file");
    uint64_t size = static_cast<uint64_t>(info.st_size);
    // For example, 2000 bytes against a limit of 1024 gives "is too big: 2000 bytes, at most
    // 1024".
    if (size > limit) {
        throw CommandError(path + " is too big: " + std::to_string(size) + " bytes, at most " + std::to_string(limit));
    }
    return size;
}

void CheckOutputFile(const std::string& path) {
    // Made and dropped again: the name is left as it was.
    OutputFile tried(path);
}

void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    OutputFile out(path);
    out.Stream().write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Commit throws when any earlier write failed, so a short write is never renamed into place
    // silently.
    out.Commit();
}

} // namespace programs
