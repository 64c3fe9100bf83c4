/*
 * Lists FAT file systems from the mount lines, keeping only the first mount of each device number
 * whose root is "/", at its mount point under the root.
 */
#include "linux/FatFolders.h"

#include <set>

#include "linux/MountInfo.h"

namespace linuxpc {

std::vector<FatFolder> MountedFatFileSystems(const Root& root) {
    std::vector<FatFolder> mounts;
    std::set<std::string> devices; // major:minor already listed
    for (const FatMountLine& line : ReadFatMountLines(root)) {
        if (line.root != "/" || !devices.insert(line.numbers).second) continue;
        mounts.push_back(FatFolder{root.Path(line.mountPoint), line.source});
    }
    return mounts;
}

} // namespace linuxpc
