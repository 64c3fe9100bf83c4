/*
 * Installs the PC's services around one call of the entry, and restores the previous services
 * afterwards.
 */
#include "sim/Run.h"

namespace sim {

Outcome Run(SimPc& pc, const ToolEntry& entry, const std::vector<std::string>& arguments) {
    platform::Services before = platform::Current();
    platform::Install(pc.Services());
    int pausesBefore = pc.Dos().PauseCount();
    host::RunEnd end = host::CallEntry(entry, pc.Dos().ProgramPath(), arguments);
    Outcome outcome{end.kind, end.status, end.text};
    // The difference counts only the pauses made during this run.
    outcome.pauses = pc.Dos().PauseCount() - pausesBefore;
    outcome.filesLeftOpen = pc.Dos().OpenFiles();
    pc.Dos().CloseAll();
    platform::Install(before);
    return outcome;
}

} // namespace sim
