#include "common/ToolRun.h"

#include "app/Entry.h"
#include "common/BoardFirmware.h"
#include "sim/BiosServices.h"
#include "sim/Pc.h"
#include "sim/firmware/NvramStore.h"

namespace toolrun {

namespace {

sim::NvramStore LoadNvram(const RunSetup& setup) {
    sim::NvramStore store(setup.board.firmware.nvram);
    if (setup.nvramFolder && std::filesystem::exists(*setup.nvramFolder)) {
        if (auto error = store.LoadFolder(*setup.nvramFolder)) throw SetupError(*error);
    }
    return store;
}

} // namespace

RunResult RunTool(const RunSetup& setup) {
    sim::PcOptions options;
    options.dos.drives = setup.drives;
    options.dos.programPath = setup.programPath;
    options.console = setup.console;
    options.trace = setup.trace;
    sim::Pc pc(setup.board, std::move(options));
    sim::NvramStore store = LoadNvram(setup);
    BoardFirmware firmware(pc, store);

    RunResult result;
    result.outcome = sim::Run(pc, ToolMain, setup.switches);
    result.warmBootFlag = pc.Bios().Peek16(sim::BiosServices::kWarmBoot);
    result.variablesSet = firmware.Sets();
    result.trace = pc.Trace().records;
    // The store is non-volatile: what the firmware set stays, however the run ended.
    if (setup.nvramFolder) {
        if (auto error = store.SaveFolder(*setup.nvramFolder)) throw SetupError(*error);
    }
    return result;
}

int HostStatus(const sim::Outcome& outcome) { return outcome.ended == sim::EndKind::Exit ? outcome.status : 0; }

} // namespace toolrun
