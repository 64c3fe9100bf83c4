/*
 * Orders a whole run: the lockdown check, the lock on this PC, the remaining checks, raising the
 * I/O privilege level, then the tool's run on a LinuxPc and what it changed. The staging file's
 * identity is taken before and after the run to tell whether this run wrote it. LockState reads
 * the same lock file without taking it.
 */
#include "linux/StagedRun.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/FolderLock.h"
#include "host/Interrupts.h"
#include "host/RunEnd.h"
#include "linux/BootMode.h"

namespace linuxpc {

namespace {

// Turns a pending interrupt into an Outcome by letting StopIfInterrupted throw its RunEnd; with no
// interrupt the default Outcome is returned.
Outcome Interrupted() {
    Outcome outcome;
    try {
        host::StopIfInterrupted();
    } catch (const host::RunEnd& end) {
        outcome = Outcome{end.kind, end.status, end.text};
    }
    return outcome;
}

// The file's identity: a new staging file is renamed over the name, so its
// inode changes even when its size does not.
std::optional<std::pair<ino_t, off_t>> Identity(const std::optional<std::string>& path) {
    struct stat info;
    // A missing path, a failed stat or a file that is not regular all give no identity.
    if (!path || ::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return std::make_pair(info.st_ino, info.st_size);
}

} // namespace

Check LockState(const Root& root) {
    const std::string path = root.Path(kRunLockFile);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // No lock file means no run has taken the lock yet.
    if (fd < 0) return Check{"lock", true, std::string(kRunLockFile) + " free"};
    // A shared non-blocking flock succeeds unless another process holds the lock exclusively;
    // closing the descriptor drops the shared lock at once.
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    if (free) return Check{"lock", true, std::string(kRunLockFile) + " free"};
    std::string holder;
    // The holder's process number is read as the file's first word; an empty file shows
    // "(unknown)".
    std::ifstream(path) >> holder;
    return Check{"lock", false,
                 std::string(kRunLockFile) + " held by process " + (holder.empty() ? "(unknown)" : holder)};
}

StagedRun StageRun(Instructions& instructions, Kernel& kernel, FileSystems& fileSystems, StageRequest request,
                   const ToolEntry& entry) {
    StagedRun run;
    const Root& root = request.options.root;
    CheckSetup setup{root, request.options.dos, request.switches, request.ignorePower, EfivarfsMounted(root)};
    Check lockdown = CheckLockdown(root);
    // Under lockdown the other checks still run for the report, but no lock is taken.
    if (!lockdown.passed) {
        run.checks = RunChecks(setup, fileSystems);
        run.refusal = lockdown.text;
        return run;
    }

    host::FolderLock lock;
    const std::filesystem::path lockFile = root.Path(kRunLockFile);
    std::error_code error;
    // A failure to make the folder is not reported here; Take then fails and its reason becomes
    // the lock check's text.
    std::filesystem::create_directories(lockFile.parent_path(), error);
    const std::string what = std::string("this PC (") + kRunLockFile + ")";
    Check locked{"lock", true, std::string(kRunLockFile) + " taken"};
    switch (lock.Take(lockFile, what, request.lockWait, request.lockWaiting)) {
    case host::FolderLock::Result::Locked: break;
    case host::FolderLock::Result::Interrupted: run.outcome = Interrupted(); return run;
    case host::FolderLock::Result::Busy:
    // A busy or failed lock does not stop the checks: they all run so the report is complete, and
    // the failed lock check then refuses the run.
    case host::FolderLock::Result::Failed: locked = Check{"lock", false, lock.Why()}; break;
    }
    run.checks = RunChecks(setup, fileSystems);
    // Inserted right after lockdown, so once lockdown has passed, a failed lock is the first
    // refusal.
    run.checks.insert(run.checks.begin() + 1, locked);
    if (const Check* refused = FirstRefusal(run.checks)) {
        run.refusal = refused->text;
        return run;
    }

    const host::StagingPlan plan = host::PlanStaging(request.options.dos, request.switches);
    // Taken before the run so that a staging file rewritten at the same size still shows as new.
    const auto before = Identity(plan.stagingHost);
    // A nonzero result is the errno. Port access is asked for only after every check has passed,
    // and before the PC is made.
    if (int refused = instructions.Iopl(3)) {
        run.refusal = std::string("iopl(3): ") + std::strerror(refused);
        return run;
    }
    LinuxPc pc(instructions, kernel, std::move(request.options));
    run.outcome = Run(pc, entry, request.switches);
    if (pc.Variables() != nullptr) run.variablesSet = pc.Variables()->Writes();
    run.replacedFiles = pc.Dos().ReplacedFiles();
    if (const auto after = Identity(plan.stagingHost)) {
        run.staging = StagingFile{plan.stagingDos, *plan.stagingHost, static_cast<uint64_t>(after->second),
                                  !before || before->first != after->first};
    }
    return run;
}

} // namespace linuxpc
