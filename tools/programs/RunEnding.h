#pragma once
// How a host program's run of the tool ends as its exit status, and the
// names the run reports give the ways a run ends. Shared by tolvex,
// tolvex-pc and tolvex-linux, whose statuses mean the same.
#include <string>
#include <vector>

#include "host/RunEnd.h"

namespace programs {

// The machine stopped on a fault (or restarted without the tool's warm-boot flag).
constexpr int kFaultStatus = 3;
// The tool succeeded, but a file it staged was replaced or removed by
// another program before the run ended.
constexpr int kReplacedStatus = 4;

// The tool's exit status; 0 after a restart; 128 + the signal when
// interrupted; kFaultStatus after a fault.
int ExitStatus(host::EndKind ended, int status);

// Names each file in `replaced` on standard error ("PROGRAM: ..."), and
// turns a success into kReplacedStatus when there is one.
int SayReplacedFiles(const char* program, const std::vector<std::string>& replaced, int status);

// "exit", "restart", "fault" or "interrupted".
const char* EndedName(host::EndKind ended);

} // namespace programs
