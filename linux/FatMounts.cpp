/*
 * Builds FatMount records. Each FAT mount line gives its device numbers, FileSystems gives size
 * and free space at the mount point, sysfs under the root gives the partition number and disk, and
 * udev's data gives the partition type. Lines whose numbers do not parse are skipped. Missing
 * sysfs or udev data leaves those fields at their defaults.
 */
#include "linux/FatMounts.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "linux/MountInfo.h"

namespace linuxpc {

namespace {

constexpr const char* kEspType = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";

std::string Lower(std::string text) {
    // ASCII-only lowering, so udev's type compares with kEspType whatever its case.
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// KEY=VALUE from a uevent file, or from udev's "E:KEY=VALUE" lines.
std::string ValueOf(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Removing the "E:" prefix lets both formats share one key match; a missing key or
        // unreadable file gives "".
        if (line.rfind("E:", 0) == 0) line.erase(0, 2);
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
}

// Bytes in MiB with one decimal: "300.5 MiB".
std::string MiBText(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// The partition facts of device major:minor: its number and disk (sysfs),
// ESP or not (udev's data).
void DescribePartition(const Root& root, FatMount& mount) {
    const std::string number = std::to_string(mount.major) + ":" + std::to_string(mount.minor);
    const std::string sysfs = root.Path("/sys/dev/block/" + number);
    std::string partition = ValueOf(sysfs + "/uevent", "PARTN");
    // Allowing only digits and fewer than 6 characters keeps stoi from throwing or overflowing:
    // "12" gives partition 12.
    if (!partition.empty() && partition.find_first_not_of("0123456789") == std::string::npos && partition.size() < 6) {
        mount.partition = std::stoi(partition);
        std::error_code error;
        // The sysfs entry resolves to the partition's folder, whose parent is the disk, so
        // ".../sda/sda1" gives disk "sda".
        std::filesystem::path real = std::filesystem::canonical(sysfs, error);
        if (!error) mount.disk = real.parent_path().filename().string();
    }
    const std::string udev = root.Path("/run/udev/data/b" + number);
    std::string type = ValueOf(udev, "ID_PART_ENTRY_TYPE");
    // esp stays unset when udev gives no type.
    if (!type.empty()) mount.esp = Lower(type) == kEspType;
}

} // namespace

std::vector<FatMount> ListFatMounts(const Root& root, FileSystems& fileSystems) {
    std::vector<FatMount> mounts;
    for (const FatMountLine& line : ReadFatMountLines(root)) {
        FatMount mount;
        mount.mountPoint = line.mountPoint;
        mount.device = line.source;
        if (std::sscanf(line.numbers.c_str(), "%u:%u", &mount.major, &mount.minor) != 2) continue;
        int error = 0;
        // When the stat fails, the sizes stay 0 and the mount is still listed.
        if (std::optional<FsStat> stat = fileSystems.Stat(mount.mountPoint, error)) {
            mount.bytes = stat->Bytes();
            mount.freeBytes = stat->FreeBytes();
            mount.clusterBytes = stat->blockBytes;
        }
        DescribePartition(root, mount);
        mounts.push_back(mount);
    }
    return mounts;
}

std::string FatMountText(const FatMount& m) {
    std::string text = m.mountPoint + " (" + m.device;
    if (m.partition != 0 && !m.disk.empty()) text += ", partition " + std::to_string(m.partition) + " of " + m.disk;
    text += ", " + MiBText(m.bytes) + ", " + MiBText(m.freeBytes) + " free";
    // The EFI note is added only when the partition type is known.
    if (m.esp) text += *m.esp ? ", EFI system partition" : ", not the EFI system partition";
    return text + ")";
}

} // namespace linuxpc
