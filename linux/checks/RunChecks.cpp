/*
 * Builds the pass or fail Check lines that a run is judged by. RunChecks plans the staging once,
 * then runs lockdown, power, each distinct drive and, when efivarfs is mounted, the variable
 * store, in that order. FirstRefusal then picks the first failure. Each check reads sysfs or
 * statfs through FileSystems and puts what it found, or its refusal, into one line of text.
 */
#include "linux/checks/RunChecks.h"

#include <cstring>
#include <filesystem>

#include "linux/BootMode.h"
#include "linux/FatMounts.h"
#include "linux/checks/Lockdown.h"
#include "linux/checks/PowerSupplies.h"

namespace linuxpc {

namespace {

Check Passed(const std::string& name, const std::string& text) { return Check{name, true, text}; }
Check Failed(const std::string& name, const std::string& text) { return Check{name, false, text}; }

std::string BatteryText(const Battery& battery) {
    // Gives "BAT0 at 80%, Discharging", or "BAT0 at ?" when both capacity and status are
    // unreadable.
    std::string text = battery.name + " at " + (battery.capacity ? std::to_string(*battery.capacity) + "%" : "?");
    if (!battery.status.empty()) text += ", " + battery.status;
    return text;
}

std::string FatChoices(const std::vector<FatMount>& mounts) {
    // Lists the FAT mounts the user could map a drive to, for the not-FAT refusal.
    if (mounts.empty()) return "no FAT file system is mounted: mount the EFI system partition or a FAT disk";
    std::string text = "mounted FAT file systems: ";
    for (size_t i = 0; i < mounts.size(); ++i) text += (i == 0 ? "" : "; ") + FatMountText(mounts[i]);
    return text;
}

// The mount holding a folder: the one on its device whose mount point is
// the longest leading part of the folder's path.
const FatMount* MountOf(const std::vector<FatMount>& mounts, const FsStat& stat, const std::string& folder) {
    // Only mounts on the folder's device qualify. The first such mount is kept even if its point
    // does not lead the path. A later one replaces it only when its point leads the path and is
    // longer, so for "/boot/efi/EFI", "/boot" then "/boot/efi" gives "/boot/efi".
    const FatMount* best = nullptr;
    for (const FatMount& mount : mounts) {
        if (mount.major != stat.major || mount.minor != stat.minor) continue;
        bool leads = folder.rfind(mount.mountPoint, 0) == 0;
        if (best == nullptr || (leads && mount.mountPoint.size() > best->mountPoint.size())) best = &mount;
    }
    return best;
}

std::string Where(const FatMount* mount) {
    // With no matching mount the text still says vfat, since the caller has already checked the
    // file system type.
    if (mount == nullptr) return "vfat";
    std::string text = "vfat on " + mount->device;
    // Partition and disk are named only when both are known. The optional esp gives a positive
    // clause, a negative clause or none.
    if (mount->partition != 0 && !mount->disk.empty()) {
        text += ", partition " + std::to_string(mount->partition) + " of " + mount->disk;
    }
    if (mount->esp) text += *mount->esp ? ", the EFI system partition" : ", not the EFI system partition";
    return text;
}

uint64_t RoundUp(uint64_t bytes, uint64_t cluster) {
    // A zero cluster size leaves the count unrounded; otherwise 5000 bytes in 4096-byte clusters
    // give (5000 + 4095) / 4096 * 4096 = 8192.
    return cluster == 0 ? bytes : (bytes + cluster - 1) / cluster * cluster;
}

Check CheckDrive(char letter, const std::string& folder, const std::string& statPath, const host::StagingPlan* staging,
                 const std::vector<FatMount>& mounts, FileSystems& fileSystems) {
    const std::string name = std::string("drive ") + letter;
    const std::string label = name + ": (" + folder + ")";
    int error = 0;
    // statPath can differ from folder: for the staging drive it is the staging file's folder,
    // while the label still names the drive's folder.
    std::optional<FsStat> stat = fileSystems.Stat(statPath, error);
    if (!stat) return Failed(name, label + ": cannot read its file system (" + std::strerror(error) + ")");
    // FAT mounts report the msdos magic from statfs, so this one type is compared.
    if (stat->type != kMsdosMagic) {
        return Failed(name, label + " is on " + FsTypeName(stat->type) +
                                ", not FAT: the firmware reads the staging file from a FAT file system; map the drive "
                                "to a folder on one with --drive " +
                                letter + "=DIR (" + FatChoices(mounts) + ")");
    }
    const FatMount* mount = MountOf(mounts, *stat, folder);
    std::string found = label + " is on " + Where(mount) + ", " + std::to_string(stat->FreeBytes()) + " bytes free";
    // Drives other than the staging drive, and a plan with no known staging size, pass with what
    // was found.
    if (staging == nullptr || !staging->stagingBytes) return Passed(name, found);
    const uint64_t needed = RoundUp(*staging->stagingBytes, stat->blockBytes);
    const std::string need = std::to_string(needed) + " bytes (" + std::to_string(*staging->stagingBytes) + " in " +
                             std::to_string(stat->blockBytes) + "-byte clusters)";
    // Free space is compared with the size rounded up to whole clusters, since the file takes that
    // much room.
    if (stat->FreeBytes() < needed) {
        return Failed(name, label + " has " + std::to_string(stat->FreeBytes()) + " bytes free; the staging file " +
                                staging->stagingDos + " needs " + need +
                                ": make room on it, or stage on another FAT disk");
    }
    return Passed(name, found + ", the staging file " + staging->stagingDos + " needs " + need);
}

} // namespace

Check CheckLockdown(const Root& root) {
    std::optional<std::string> mode = LockdownMode(root);
    // A missing file, or one with no bracketed mode, passes: no lockdown is reported to refuse.
    if (!mode) return Passed("lockdown", std::string("not reported (no ") + kLockdownFile + ")");
    if (*mode == "none") return Passed("lockdown", "none");
    return Failed("lockdown", "kernel lockdown is in force (" + *mode + ", " + kLockdownFile +
                                  "): it forbids the I/O ports and /dev/mem the tool uses, with --variables efivarfs "
                                  "too; boot with Secure Boot off or a kernel without lockdown to stage the update");
}

Check CheckPower(const Root& root, bool ignorePower) {
    const PowerSupplies supplies = ReadPowerSupplies(root);
    // A PC without a system battery passes whatever its mains state.
    if (supplies.batteries.empty()) return Passed("power", "no battery");
    std::string refusal;
    bool onMains = supplies.mainsOnline > 0;
    // With no mains supply listed, the PC counts as on mains unless a battery reports
    // "Discharging"; an empty status counts as not discharging.
    if (supplies.mainsListed == 0) {
        onMains = true;
        for (const Battery& battery : supplies.batteries) onMains = onMains && battery.status != "Discharging";
    }
    // Only the first battery that raises a refusal is reported. For each battery, an unreadable
    // charge is checked first, then running on battery, then a charge below kLowBatteryPercent, so
    // an unreadable charge refuses even on mains.
    for (const Battery& battery : supplies.batteries) {
        if (!refusal.empty()) break;
        if (!battery.capacity) {
            refusal = "the charge of the battery " + battery.name + " cannot be read (" + kPowerSupplyFolder + "/" +
                      battery.name + "/capacity): give --ignore-power to run anyway";
        } else if (!onMains) {
            refusal = "this PC runs on its battery (" + BatteryText(battery) +
                      "): connect the mains adapter, or give --ignore-power";
        } else if (*battery.capacity < kLowBatteryPercent) {
            refusal = "the battery " + battery.name + " is at " + std::to_string(*battery.capacity) + "%, below " +
                      std::to_string(kLowBatteryPercent) + "%: charge it first, or give --ignore-power";
        }
    }
    std::string found = onMains ? "on mains" : "on battery";
    for (const Battery& battery : supplies.batteries) found += ", " + BatteryText(battery);
    if (refusal.empty()) return Passed("power", found);
    // With --ignore-power a refusal becomes a pass that still shows what was found.
    if (ignorePower) return Passed("power", found + " (not checked: --ignore-power)");
    return Failed("power", refusal);
}

std::vector<Check> CheckDrives(const CheckSetup& setup, const host::StagingPlan& plan, FileSystems& fileSystems) {
    const std::vector<FatMount> mounts = ListFatMounts(setup.root, fileSystems);
    // The program on D: staging to C: gives C, D, C; the second C is skipped as already seen. A
    // letter with no mapping in the DOS configuration is not checked.
    std::vector<char> letters = {'C', host::DriveOf(setup.dos.programPath, setup.dos.currentDrive), plan.packageDrive};
    std::vector<Check> checks;
    for (size_t i = 0; i < letters.size(); ++i) {
        const char letter = letters[i];
        bool seen = false;
        for (size_t j = 0; j < i; ++j) seen = seen || letters[j] == letter;
        auto drive = setup.dos.drives.find(letter);
        if (seen || drive == setup.dos.drives.end()) continue;
        // Even at i = 0, drive C counts as the staging drive when the package goes to C:.
        const bool stagingDrive = letter == plan.packageDrive;
        // The staging file's own folder may lie on another mount than the drive's root.
        std::string statPath = drive->second;
        if (stagingDrive && plan.stagingHost)
            statPath = std::filesystem::path(*plan.stagingHost).parent_path().string();
        checks.push_back(
            CheckDrive(letter, drive->second, statPath, stagingDrive ? &plan : nullptr, mounts, fileSystems));
    }
    return checks;
}

// The path after the drive colon counts two bytes per character: "C:\X.BIN" has 6, so 26 + 84 + 9
// + 2 * 6 = 131 bytes.
uint64_t RequestStoreBytes(const std::string& stagingDos) {
    size_t colon = stagingDos.find(':');
    const uint64_t pathUnits = colon == std::string::npos ? stagingDos.size() : stagingDos.size() - colon - 1;
    return kRequestNameBytes + kStoreOverheadBytes + 9 + 2 * pathUnits;
}

Check CheckVariableStore(const Root& root, const host::StagingPlan& plan, FileSystems& fileSystems) {
    const std::string folder = root.Path(kEfivarsFolder);
    int error = 0;
    std::optional<FsStat> stat = fileSystems.Stat(folder, error);
    // An unreadable store passes with the error shown; only a known shortfall refuses.
    if (!stat) return Passed("variable store", std::string("free space not known (") + std::strerror(error) + ")");
    const uint64_t needed = RequestStoreBytes(plan.stagingDos);
    const std::string counts =
        std::to_string(stat->FreeBytes()) + " bytes free, the flash request needs " + std::to_string(needed);
    if (stat->FreeBytes() < needed) {
        return Failed("variable store", "the firmware's variable store is full: " + counts + " (statfs of " +
                                            kEfivarsFolder +
                                            "); delete variables the firmware no longer needs "
                                            "(old boot entries, crash dumps) first");
    }
    return Passed("variable store", counts);
}

std::vector<Check> RunChecks(const CheckSetup& setup, FileSystems& fileSystems) {
    const host::StagingPlan plan = host::PlanStaging(setup.dos, setup.switches);
    // Lockdown comes first and power second; CheckDrives then adds one check for each distinct
    // mapped drive.
    std::vector<Check> checks = {CheckLockdown(setup.root), CheckPower(setup.root, setup.ignorePower)};
    for (Check& drive : CheckDrives(setup, plan, fileSystems)) checks.push_back(std::move(drive));
    if (setup.efivarfsMounted) checks.push_back(CheckVariableStore(setup.root, plan, fileSystems));
    return checks;
}

const Check* FirstRefusal(const std::vector<Check>& checks) {
    for (const Check& check : checks) {
        // The pointer is into the caller's vector and stays valid only while that vector is
        // unchanged.
        if (!check.passed) return &check;
    }
    return nullptr;
}

} // namespace linuxpc
