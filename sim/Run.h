#pragma once
// Runs the program on a simulated PC:
//
//   sim::Outcome outcome = sim::Run(pc, ToolMain, {"/NR", "/ROM:NEW.ROM"});
//
// Installs the PC's platform services, calls the entry with argument 0 set
// to the program's DOS path (SimPcOptions::dos.programPath) followed by the
// given arguments, and catches the end of the run: the entry returning or
// calling Exit (status), the restart jump, or a fault (text). Files the
// program left open are then closed as DOS closes them at process end, and
// the services installed before are put back.
//
// A run ended by Exit, a restart or a fault leaves whatever the program had
// created on the heap and not yet released.
#include <string>
#include <vector>

#include "host/ToolCall.h"
#include "sim/SimPc.h"

namespace sim {

using ToolEntry = host::ToolEntry;

struct Outcome {
    host::EndKind ended = host::EndKind::Exit;
    int status = 0;           // exit status (Exit only)
    std::string text;         // what ended the run: the fault, or how it restarted
    int pauses = 0;           // how often "pause" ran
    size_t filesLeftOpen = 0; // files still open when the run ended
};

Outcome Run(SimPc& pc, const ToolEntry& entry, const std::vector<std::string>& arguments);

} // namespace sim
