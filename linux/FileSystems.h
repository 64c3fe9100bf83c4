#pragma once
// What statfs and stat tell about the file system holding a path: its type,
// its block (cluster) size, its size and free space, and the device it is
// on. One interface, so that tests answer for file systems a test machine
// cannot mount.
#include <cstdint>
#include <optional>
#include <string>

namespace linuxpc {

constexpr uint64_t kMsdosMagic = 0x4D44; // vfat and msdos
constexpr uint64_t kExt4Magic = 0xEF53;  // ext2, ext3, ext4
constexpr uint64_t kTmpfsMagic = 0x01021994;
constexpr uint64_t kEfivarfsMagic = 0xDE5E81E4;

struct FsStat {
    uint64_t type = 0;       // f_type
    uint64_t blockBytes = 0; // f_bsize: the cluster size on FAT
    uint64_t blocks = 0;     // f_blocks
    uint64_t freeBlocks = 0; // f_bavail: what an unprivileged write may use
    unsigned major = 0;      // st_dev of the path
    unsigned minor = 0;

    uint64_t Bytes() const { return blocks * blockBytes; }
    uint64_t FreeBytes() const { return freeBlocks * blockBytes; }
};

// "vfat", "ext4", "tmpfs", "efivarfs", else the magic number in hex.
std::string FsTypeName(uint64_t type);

class FileSystems {
public:
    virtual ~FileSystems() = default;
    // None when the path cannot be reached (errno kept in `error`).
    virtual std::optional<FsStat> Stat(const std::string& path, int& error) = 0;
};

class RealFileSystems : public FileSystems {
public:
    std::optional<FsStat> Stat(const std::string& path, int& error) override;
};

} // namespace linuxpc
