/*
 * Carries out one run from setup to result. With a folder, it takes the lock, clears temporaries
 * left by killed runs, checks the folder is writable and applies the last flash, in that order. It
 * then builds the PC, starts the variable store and installs the firmware. The tool runs unless an
 * interrupt is already pending. Afterwards the warm-boot word, the set records, the store's
 * errors, the trace and the replaced files are gathered. The lock and the store are locals, so
 * both are released when the function returns.
 */
#include "toolrun/ToolRun.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "app/Entry.h"
#include "host/FolderLock.h"
#include "host/Interrupts.h"
#include "host/NewFile.h"
#include "sim/SimBios.h"
#include "sim/SimPc.h"
#include "sim/firmware/FirmwareInstall.h"
#include "sim/firmware/FlashChip.h"
#include "sim/firmware/NvramStore.h"

namespace toolrun {

namespace {

namespace fs = std::filesystem;

// Lets StopIfInterrupted throw its RunEnd and copies that into an Outcome. With nothing pending, a
// default Outcome is returned.
sim::Outcome Interrupted() {
    sim::Outcome outcome;
    try {
        host::StopIfInterrupted();
    } catch (const host::RunEnd& end) {
        outcome.ended = end.kind;
        outcome.status = end.status;
        outcome.text = end.text;
    }
    return outcome;
}

// Whether files can be made in the folder, tried before the run starts.
// The file tried is a new one of this run's own (never a planted link).
void CheckWritable(const fs::path& folder) {
    fs::path probe = sim::NvramStore::TemporaryName(folder);
    int fd = host::CreateExclusive(probe.string());
    if (fd < 0) throw SetupError(folder.string() + ": cannot write in the NVRAM folder (" + std::strerror(errno) + ")");
    ::close(fd);
    ::unlink(probe.c_str());
}

// Only the holder of the folder's lock writes temporary files there: any
// found once the lock is taken were left by a run that was killed.
void RemoveStaleTemporaries(const fs::path& folder) {
    std::error_code error;
    // The error_code form stops the sweep quietly on an unreadable entry, and a failed unlink is
    // ignored.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (sim::NvramStore::IsTemporaryName(it->path().filename().string())) ::unlink(it->path().c_str());
    }
}

} // namespace

RunResult RunTool(const RunSetup& setup) {
    RunResult result;
    sim::Board board = setup.board;
    host::FolderLock lock;
    bool created = false;
    if (setup.nvramFolder) {
        const fs::path& folder = *setup.nvramFolder;
        std::error_code error;
        // This is recorded before the folder is made. Per RunSetup, a new folder is filled with
        // the board's non-volatile variables.
        created = !fs::exists(folder, error);
        fs::create_directories(folder, error);
        if (error) throw SetupError(folder.string() + ": cannot create the NVRAM folder (" + error.message() + ")");
        const fs::path lockFile = folder / sim::NvramStore::kLockFileName;
        switch (lock.Take(lockFile, "the NVRAM folder " + lockFile.parent_path().string(), setup.lockWait,
                          setup.lockWaiting)) {
        case host::FolderLock::Result::Locked: break;
        // An interrupt during the wait returns at once, with no setup done and the rest of the
        // result empty.
        case host::FolderLock::Result::Interrupted: result.outcome = Interrupted(); return result;
        case host::FolderLock::Result::Busy:
        // Busy (still held after lockWait) and Failed both end setup, with the lock's own reason.
        case host::FolderLock::Result::Failed: throw SetupError(lock.Why());
        }
        // This only runs once the lock is held, so it never removes temporaries belonging to a
        // live run.
        RemoveStaleTemporaries(folder);
        CheckWritable(folder);
        // The board runs what it last flashed.
        if (auto failed = sim::ApplyFlash(board, folder)) throw SetupError(*failed);
    }

    sim::SimPcOptions options;
    options.dos.drives = setup.drives;
    options.dos.programPath = setup.programPath;
    options.dos.stagingProgress = setup.stagingProgress;
    options.console = setup.console;
    options.trace = setup.trace;
    sim::SimPc pc(board, std::move(options));
    std::unique_ptr<sim::NvramStore> store;
    if (auto error = sim::StartNvram(board, setup.nvramFolder, created, store, result.nvramSkipped)) {
        throw SetupError(*error);
    }
    sim::InstalledFirmware firmware = sim::InstallFirmware(pc, *store);
    if (!firmware.error.empty()) throw SetupError("the board's " + firmware.error);

    // A Ctrl-C that arrived during setup ends the run here, before the tool starts.
    if (host::InterruptSignal() != 0) {
        result.outcome = Interrupted();
    } else {
        result.outcome = sim::Run(pc, ToolMain, setup.switches);
    }
    result.warmBootFlag = pc.Bios().Peek16(sim::SimBios::kWarmBoot);
    // For example, a restart with the word still 0 becomes a Fault with the text "a restart the
    // tool did not ask for: …". Only 0x1234 keeps it a Restart.
    if (result.outcome.ended == host::EndKind::Restart && result.warmBootFlag != kWarmBootFlag) {
        result.outcome.ended = host::EndKind::Fault;
        result.outcome.text = "a restart the tool did not ask for: " + result.outcome.text;
    }
    // Without a handler, variablesSet stays empty.
    if (firmware.handler) result.variablesSet = firmware.handler->Sets();
    result.nvramErrors = store->WriteErrors();
    result.trace = pc.Trace().records;
    result.replacedFiles = pc.Dos().ReplacedFiles();
    return result;
}

} // namespace toolrun
