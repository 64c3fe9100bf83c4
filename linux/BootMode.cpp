/*
 * Tells UEFI boot from a legacy BIOS by the folder /sys/firmware/efi, and checks /proc/mounts for
 * efivarfs. All paths go through `root`.
 */
#include "linux/BootMode.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace linuxpc {

bool BootedByUefi(const Root& root) {
    std::error_code error;
    return std::filesystem::is_directory(root.Path("/sys/firmware/efi"), error);
}

bool EfivarfsMounted(const Root& root) {
    std::ifstream mounts(root.Path("/proc/mounts"));
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, folder, type;
        // The second field is the mount folder and the third the file system type.
        if (fields >> device >> folder >> type && folder == kEfivarsFolder && type == "efivarfs") return true;
    }
    return false;
}

} // namespace linuxpc
