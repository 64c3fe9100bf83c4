#pragma once
// Runs the program on this PC: installs the LinuxPc's services, calls the
// entry with argument 0 set to the program's DOS path followed by the given
// arguments, and catches how it ended (exit status, restart, or a fault such
// as a range the kernel refused). Files left open are closed as DOS closes
// them at process end; the services installed before are put back.
#include <string>
#include <vector>

#include "host/ToolCall.h"
#include "linux/LinuxPc.h"

namespace linuxpc {

using ToolEntry = host::ToolEntry;

struct Outcome {
    host::EndKind ended = host::EndKind::Exit;
    int status = 0;
    std::string text;
};

Outcome Run(LinuxPc& pc, const ToolEntry& entry, const std::vector<std::string>& arguments);

} // namespace linuxpc
