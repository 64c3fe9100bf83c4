/*
 * Swaps in the PC's platform services for one call of the tool entry, then closes the files the
 * program left open and restores the services that were installed before.
 */
#include "linux/Run.h"

namespace linuxpc {

Outcome Run(LinuxPc& pc, const ToolEntry& entry, const std::vector<std::string>& arguments) {
    platform::Services before = platform::Current();
    platform::Install(pc.Services());
    host::RunEnd end = host::CallEntry(entry, pc.Dos().ProgramPath(), arguments);
    pc.Dos().CloseAll();
    platform::Install(before);
    return Outcome{end.kind, end.status, end.text};
}

} // namespace linuxpc
