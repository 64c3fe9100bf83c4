#pragma once
// The FAT file systems (vfat, msdos, fat) mounted on this PC, as
// /proc/self/mountinfo lists them: the one reading of that file.
#include <istream>
#include <string>
#include <vector>

#include "linux/Root.h"

namespace linuxpc {

struct FatMountLine {
    std::string numbers;    // the device's "major:minor"
    std::string root;       // the folder of the file system that is mounted ("/" for all of it)
    std::string mountPoint; // this system's path, unescaped
    std::string source;     // e.g. /dev/sda1, unescaped
};

// In mountinfo order; lines that are not FAT mounts or do not have the
// fields of a mount are left out. Empty when mountinfo cannot be read
// (it is read under the root).
std::vector<FatMountLine> ReadFatMountLines(const Root& root);

// The same from mountinfo's text.
std::vector<FatMountLine> ParseFatMountLines(std::istream& in);

} // namespace linuxpc
