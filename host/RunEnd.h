#pragma once
// How a run of the program on a host backend ends. The platform services
// that never return (process exit, the restart jump, a processor fault)
// throw a RunEnd; the runner catches it. Program code never catches it.
#include <string>

#include "platform/Machine.h"

namespace host {

enum class EndKind {
    Exit,        // the entry returned or the program called Exit
    Restart,     // the restart jump (or a reset through port 92h)
    Fault,       // a processor fault or a machine check of the simulation
    Interrupted, // Ctrl-C or SIGTERM on the host (Interrupts.h)
};

struct RunEnd {
    EndKind kind = EndKind::Exit;
    int status = 0;   // exit status; 128 + the signal when interrupted; 0 for restart and fault
    std::string text; // what happened, for restart, fault and interrupt
};

// The exit status of a run that ended so: the program's own after an exit,
// 128 + the signal after an interrupt, 0 after a restart, and
// platform::FaultStatus after a fault.
inline int ExitStatus(EndKind ended, int status) {
    switch (ended) {
    case EndKind::Exit:
    case EndKind::Interrupted: return status;
    case EndKind::Restart: return 0;
    case EndKind::Fault: return platform::FaultStatus;
    }
    return platform::FaultStatus;
}

[[noreturn]] inline void RaiseFault(const std::string& text) { throw RunEnd{EndKind::Fault, 0, text}; }

} // namespace host
