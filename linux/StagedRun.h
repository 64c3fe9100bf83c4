#pragma once
// tolvex-linux run as a whole: the checks first (lockdown, then the lock
// that lets one run at a time on this PC, then power, the drives and the
// variable store), and only when all pass port access, the PC and the
// tool's run. A refusal comes before any port is touched or any file
// written but the lock file.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/dos/StagingPlan.h"
#include "linux/Efivarfs.h"
#include "linux/FileSystems.h"
#include "linux/Instructions.h"
#include "linux/Kernel.h"
#include "linux/LinuxPc.h"
#include "linux/Run.h"
#include "linux/checks/RunChecks.h"

namespace linuxpc {

constexpr const char* kRunLockFile = "/run/lock/tolvex-linux.lock";

struct StageRequest {
    LinuxPcOptions options;
    std::vector<std::string> switches;
    bool ignorePower = false;
    std::chrono::milliseconds lockWait{10000};
    // Told once (one line) when the run has to wait for the lock.
    std::function<void(const std::string&)> lockWaiting;
};

struct StagingFile {
    std::string dosPath;
    std::string hostPath;
    uint64_t size = 0;
    bool written = false; // made by this run (a new file took the name)
};

struct StagedRun {
    std::vector<Check> checks;
    // Not empty: the run was refused with this line; nothing was touched.
    std::string refusal;
    Outcome outcome;
    std::vector<Efivarfs::Written> variablesSet;
    std::optional<StagingFile> staging; // the staging file after the run, when there is one
    // Files this run wrote that another program replaced or removed since.
    std::vector<std::string> replacedFiles;
};

// Whether another run holds the lock, found without taking it.
Check LockState(const Root& root);

StagedRun StageRun(Instructions& instructions, Kernel& kernel, FileSystems& fileSystems, StageRequest request,
                   const ToolEntry& entry);

} // namespace linuxpc
