#pragma once
// The FAT file systems mounted on this PC (vfat, msdos, fat), from
// /proc/self/mountinfo: where a firmware-readable staging file can lie.
#include <string>
#include <vector>

#include "linux/Root.h"

namespace linuxpc {

struct FatFolder {
    std::string folder; // the mount point, under the root
    std::string device; // the mount source, e.g. /dev/sdb1
};

// In mountinfo order, one per file system (a file system mounted twice is
// listed at its first mount point); mounts of a folder inside a file
// system (bind mounts, whose root is not "/") are left out, since the
// firmware's paths start at the file system's root. Empty when mountinfo
// cannot be read.
std::vector<FatFolder> MountedFatFileSystems(const Root& root);

} // namespace linuxpc
