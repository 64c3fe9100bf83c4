#pragma once
// What the host programs add to how a run of the tool ends
// (host/RunEnd.h): the status of a run whose staged file another program
// replaced, and the names the run reports give the ways a run ends. Shared
// by tolvex, tolvex-pc and tolvex-linux, whose statuses mean the same.
#include <string>
#include <vector>

#include "host/RunEnd.h"

namespace programs {

// The tool succeeded, but a file it staged was replaced or removed by
// another program before the run ended.
constexpr int kReplacedStatus = 4;

// Names each file in `replaced` on standard error ("PROGRAM: ..."), and
// turns a success into kReplacedStatus when there is one.
int SayReplacedFiles(const char* program, const std::vector<std::string>& replaced, int status);

// "exit", "restart", "fault" or "interrupted".
const char* EndedName(host::EndKind ended);

} // namespace programs
