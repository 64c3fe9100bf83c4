#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP (a closed terminal) during a run. The handlers only note the
// signal, so whatever the run is doing at that moment (a variable being
// written to the NVRAM folder, a file being flushed) completes; the run then
// stops at its next port access, SMI, file operation or "pause" with a
// RunEnd of kind Interrupted. A system call the signal interrupted (the
// read of "pause") returns rather than being restarted.
#include <string>

namespace host {

// Installs the handlers for the rest of the process, and ignores SIGPIPE:
// writing to a closed standard output fails like any other write.
void CatchInterrupts();
// The signal that arrived, or 0.
int InterruptSignal();
// What the handlers do; also lets a test interrupt at a chosen point.
void NoteInterrupt(int signal);
void ClearInterrupt();
// Throws the RunEnd of an interrupted run when a signal has arrived.
void StopIfInterrupted();
// "interrupted (SIGINT)" and the like.
std::string InterruptText(int signal);

} // namespace host
