#pragma once
// The FAT file systems mounted on this PC, from /proc/self/mountinfo, with
// their size and free space (statfs), the partition they are on (sysfs)
// and whether it is the EFI system partition (its GPT type GUID
// C12A7328-F81F-11D2-BA4B-00A0C93EC93B, from udev's data). These are the
// places a firmware can read a staging file from.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "linux/FileSystems.h"
#include "linux/Root.h"

namespace linuxpc {

struct FatMount {
    std::string mountPoint;
    std::string device; // the mount's source, e.g. /dev/sda1
    unsigned major = 0;
    unsigned minor = 0;
    std::string disk;        // the whole disk's sysfs name ("sda"), empty when not a partition
    int partition = 0;       // the partition number, 0 when unknown
    std::optional<bool> esp; // none when udev left no partition type
    uint64_t bytes = 0;
    uint64_t freeBytes = 0;
    uint64_t clusterBytes = 0;
};

// Mount points are this system's paths (not taken under the root); sysfs,
// udev data and mountinfo are read under it.
std::vector<FatMount> ListFatMounts(const Root& root, FileSystems& fileSystems);

// "/boot/efi (/dev/sda1, partition 1 of sda, 512.0 MiB, 300.5 MiB free, EFI system partition)"
std::string FatMountText(const FatMount& mount);

} // namespace linuxpc
