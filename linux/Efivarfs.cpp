/*
 * Maps the firmware variable calls Get and Set onto files in an efivarfs folder. FilePath turns
 * the UCS-2 name and 16-byte GUID into "Name-guid" under the folder. Get reads the whole file and
 * splits off the 4 little-endian attribute bytes. Set deletes the file when there is no data, and
 * otherwise writes attributes and data in one write, clearing the immutable flag first. CodeFor
 * turns errno values into the firmware's status codes, and each successful Set that is not a
 * delete is recorded in writes_.
 */
#include "linux/Efivarfs.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/Guid.h"
#include "host/Ucs2Text.h"

namespace linuxpc {

namespace {

// Any errno not listed here becomes a device error.
uint8_t CodeFor(int error) {
    switch (error) {
    case ENOENT: return Efivarfs::kNotFound;
    case ENOSPC:
    case ENOMEM: return Efivarfs::kOutOfResources;
    case EPERM:
    case EACCES:
    case EROFS: return Efivarfs::kWriteProtected;
    case EINVAL: return Efivarfs::kInvalidParameter;
    default: return Efivarfs::kDeviceError;
    }
}

// efivarfs marks variable files immutable; a write or unlink needs the flag
// cleared first. File systems without the flags (a test's folder) refuse
// the ioctl, which is no obstacle there.
void ClearImmutable(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    close(fd);
}

} // namespace

std::string Efivarfs::FilePath(const uint8_t* name, uint32_t nameBytes, const uint8_t guid[16]) const {
    // The name must hold whole 16-bit units and at least the ending 0000h.
    if (name == nullptr || nameBytes < 2 || nameBytes % 2 != 0) return {};
    std::u16string units;
    for (uint32_t i = 0; i + 1 < nameBytes; i += 2) {
        // Units are little-endian: bytes 41h 00h give 'A'.
        char16_t unit = static_cast<char16_t>(name[i] | (name[i + 1] << 8));
        if (unit == 0) break;
        units += unit;
    }
    // The first 0000h must be the last unit: with nameBytes 6 the units must number 2, so an
    // earlier 0000h, or none at all, makes the sizes differ and yields an empty path.
    if (units.empty() || units.size() != nameBytes / 2 - 1) return {};
    host::Guid id;
    std::memcpy(id.data(), guid, id.size());
    return folder_ + "/" + host::Utf8FromUcs2(units) + "-" + host::GuidText(id);
}

uint8_t Efivarfs::Get(const uint8_t* name, uint32_t nameBytes, const uint8_t guid[16], uint32_t& attributes,
                      uint32_t& dataSize, uint8_t* data) {
    std::string path = FilePath(name, nameBytes, guid);
    if (path.empty()) return kInvalidParameter;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return CodeFor(errno);
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    ssize_t got = 0;
    // Reads until end of file, retrying a read interrupted by a signal.
    while ((got = read(fd, chunk, sizeof chunk)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        // A file growing past kMaxFileBytes is reported as out of resources.
        if (got < 0 || bytes.size() + static_cast<size_t>(got) > kMaxFileBytes) {
            close(fd);
            return got < 0 ? CodeFor(errno) : kOutOfResources;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    close(fd);
    // Fewer than 4 bytes cannot hold the attributes.
    if (bytes.size() < 4) return kDeviceError;
    const uint32_t size = static_cast<uint32_t>(bytes.size() - 4);
    // When the buffer is too small, dataSize reports the size needed and attributes stays
    // untouched: a 10-byte file with dataSize 4 returns kBufferTooSmall with dataSize 6.
    if (size > dataSize) {
        dataSize = size;
        return kBufferTooSmall;
    }
    // The top byte is widened first so the shift by 24 is done unsigned.
    attributes = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    if (size != 0) std::memcpy(data, bytes.data() + 4, size);
    dataSize = size;
    return 0;
}

uint8_t Efivarfs::Set(const uint8_t* name, uint32_t nameBytes, const uint8_t guid[16], uint32_t attributes,
                      uint32_t dataSize, const uint8_t* data) {
    std::string path = FilePath(name, nameBytes, guid);
    if (path.empty() || (dataSize != 0 && data == nullptr) || dataSize > kMaxFileBytes) return kInvalidParameter;
    struct stat info;
    // Whether the file exists decides both the delete path and whether the flag must be cleared.
    const bool exists = stat(path.c_str(), &info) == 0;
    if (dataSize == 0) {
        if (!exists) return kNotFound;
        ClearImmutable(path);
        return unlink(path.c_str()) == 0 ? 0 : CodeFor(errno);
    }
    if (exists) ClearImmutable(path);
    std::vector<uint8_t> bytes(4 + dataSize);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(attributes >> (8 * i));
    std::memcpy(bytes.data() + 4, data, dataSize);
    // No O_TRUNC: efivarfs replaces the variable with the one write; a
    // plain file (a test's) keeps a longer old tail, cut after the write.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return CodeFor(errno);
    ssize_t written = write(fd, bytes.data(), bytes.size());
    // The write's errno is taken at once, before fstat, ftruncate or close can change it.
    int error = errno;
    struct stat after;
    // The file is cut only after a complete write, and only when it is longer than what was
    // written; a failed ftruncate counts as a failed write.
    if (written == static_cast<ssize_t>(bytes.size()) && fstat(fd, &after) == 0 &&
        after.st_size > static_cast<off_t>(bytes.size()) && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        written = -1;
        error = errno;
    }
    // A close error is reported only when the write itself succeeded, so it does not hide an
    // earlier write error.
    if (close(fd) != 0 && written == static_cast<ssize_t>(bytes.size())) return CodeFor(errno);
    // A short write with no errno is a device error.
    if (written != static_cast<ssize_t>(bytes.size())) return written < 0 ? CodeFor(error) : kDeviceError;
    // The file name is the name, "-" and 36 GUID characters, so "Foo-" followed by 36 characters
    // gives name "Foo" and the last 36 as the GUID.
    const std::string file = path.substr(folder_.size() + 1);
    const size_t guidStart = file.size() - 36;
    writes_.push_back({file.substr(0, guidStart - 1), file.substr(guidStart), attributes, dataSize});
    return 0;
}

} // namespace linuxpc
