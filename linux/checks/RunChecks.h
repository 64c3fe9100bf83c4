#pragma once
// What tolvex-linux checks before a run touches a port or writes a file:
// kernel lockdown, the power supply, the drives (on FAT, the staging drive
// with room for the staging file) and the firmware's variable store (room
// for the flash request). Each check reads only; a failed one carries the
// one line that refuses the run, naming the cause and what to do.
#include <string>
#include <vector>

#include "host/dos/DosPaths.h"
#include "host/dos/StagingPlan.h"
#include "linux/FileSystems.h"
#include "linux/Root.h"

namespace linuxpc {

struct Check {
    std::string name; // "lockdown", "lock", "power", "drive C", "variable store"
    bool passed = true;
    std::string text; // what was found; for a failed check, the refusal
};

struct CheckSetup {
    Root root;
    host::DosConfig dos;
    std::vector<std::string> switches;
    bool ignorePower = false;
    // The request's room is checked when efivarfs is mounted: it shows the
    // store's free space whichever transport writes the request.
    bool efivarfsMounted = false;
};

// Flash request bytes in the variable store besides its data: the name
// "NoxELUtility" in UCS-2 with its terminating zero, the GUID, the
// attributes, and the store's own header of a variable (state, sizes,
// counter, time stamp, key index) with its alignment.
constexpr uint64_t kRequestNameBytes = 26;
constexpr uint64_t kStoreOverheadBytes = 16 + 4 + 64;
constexpr int kLowBatteryPercent = 25;

Check CheckLockdown(const Root& root);
Check CheckPower(const Root& root, bool ignorePower);
// Drive C:, the program's drive and the staging drive, each once.
std::vector<Check> CheckDrives(const CheckSetup& setup, const host::StagingPlan& plan, FileSystems& fileSystems);
Check CheckVariableStore(const Root& root, const host::StagingPlan& plan, FileSystems& fileSystems);

// All of them but the lock, lockdown first.
std::vector<Check> RunChecks(const CheckSetup& setup, FileSystems& fileSystems);

// The first failed check, or null.
const Check* FirstRefusal(const std::vector<Check>& checks);

// Bytes the flash request takes in the variable store for a staging path.
uint64_t RequestStoreBytes(const std::string& stagingDos);

} // namespace linuxpc
