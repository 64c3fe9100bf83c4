/*
 * Names statfs magic numbers and implements FileSystems with the real statfs and stat calls.
 */
#include "linux/FileSystems.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace linuxpc {

std::string FsTypeName(uint64_t type) {
    switch (type) {
    case kMsdosMagic: return "vfat";
    case kExt4Magic: return "ext4";
    case kTmpfsMagic: return "tmpfs";
    case kEfivarfsMagic: return "efivarfs";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    case 0x5346544E: return "ntfs";
    case 0x2011BAB0: return "exfat";
    case 0x65735546: return "fuse";
    case 0x6969: return "nfs";
    case 0x858458F6: return "ramfs";
    case 0x794C7630: return "overlayfs";
    }
    char text[24];
    // An unknown type is shown in hex: 0x1234 gives "type 1234h".
    std::snprintf(text, sizeof text, "type %llXh", static_cast<unsigned long long>(type));
    return text;
}

std::optional<FsStat> RealFileSystems::Stat(const std::string& path, int& error) {
    struct statfs fs;
    struct stat info;
    // Both calls must succeed; the errno of the one that failed is kept.
    if (::statfs(path.c_str(), &fs) != 0 || ::stat(path.c_str(), &info) != 0) {
        error = errno;
        return std::nullopt;
    }
    FsStat result;
    // Narrowing to 32 bits first undoes sign extension of a signed f_type, so a magic with its
    // high bit set, such as kEfivarfsMagic, still compares equal.
    result.type = static_cast<uint64_t>(static_cast<uint32_t>(fs.f_type));
    result.blockBytes = static_cast<uint64_t>(fs.f_bsize);
    result.blocks = fs.f_blocks;
    result.freeBlocks = fs.f_bavail;
    // The device numbers of st_dev are those that mountinfo lists, so the two can be matched.
    result.major = major(info.st_dev);
    result.minor = minor(info.st_dev);
    return result;
}

} // namespace linuxpc
