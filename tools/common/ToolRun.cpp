/*
 * Runs the tool once. It builds the PC, starts its NVRAM store, installs the firmware, runs
 * ToolMain with the switches and gathers the results. When a folder is named, it saves the store
 * back to that folder. Setup and save failures are thrown as SetupError.
 */
#include "common/ToolRun.h"

#include <memory>

#include "app/Entry.h"
#include "sim/BiosServices.h"
#include "sim/Pc.h"
#include "sim/firmware/FirmwareInstall.h"
#include "sim/firmware/NvramStore.h"

namespace toolrun {

RunResult RunTool(const RunSetup& setup) {
    sim::PcOptions options;
    options.dos.drives = setup.drives;
    options.dos.programPath = setup.programPath;
    options.console = setup.console;
    options.trace = setup.trace;
    sim::Pc pc(setup.board, std::move(options));
    std::unique_ptr<sim::NvramStore> store;
    // StartNvram fills store and answers with an error text when it fails.
    if (auto error = sim::StartNvram(setup.board, setup.nvramFolder, store)) throw SetupError(*error);
    sim::InstalledFirmware firmware = sim::InstallFirmware(pc, *store);
    if (!firmware.error.empty()) throw SetupError("the board's " + firmware.error);

    RunResult result;
    result.outcome = sim::Run(pc, ToolMain, setup.switches);
    result.warmBootFlag = pc.Bios().Peek16(sim::BiosServices::kWarmBoot);
    // variablesSet stays empty when no handler was installed.
    if (firmware.handler) result.variablesSet = firmware.handler->Sets();
    result.trace = pc.Trace().records;
    // The store is non-volatile: what the firmware set stays, however the run ended.
    if (setup.nvramFolder) {
        if (auto error = store->SaveFolder(*setup.nvramFolder)) throw SetupError(*error);
    }
    return result;
}

// Every end other than Exit, a fault or an interruption included, gives 0.
int HostStatus(const sim::Outcome& outcome) { return outcome.ended == host::EndKind::Exit ? outcome.status : 0; }

} // namespace toolrun
