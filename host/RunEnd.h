#pragma once
// How a run of the program on a host backend ends. The platform services
// that never return (process exit, the restart jump, a processor fault)
// throw a RunEnd; the runner catches it. Program code never catches it.
#include <string>

namespace host {

enum class EndKind {
    Exit,     // the entry returned or the program called Exit
    Restart,  // the restart jump (or a reset through port 92h)
    Fault,    // a processor fault or a machine check of the simulation
    Interrupted,  // Ctrl-C or SIGTERM on the host (Interrupts.h)
};

struct RunEnd {
    EndKind kind = EndKind::Exit;
    int status = 0;      // exit status; 128 + the signal when interrupted; 0 for restart and fault
    std::string text;    // what happened, for restart, fault and interrupt
};

[[noreturn]] inline void RaiseFault(const std::string& text) { throw RunEnd{EndKind::Fault, 0, text}; }

} // namespace host
