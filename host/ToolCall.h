#pragma once
// Calls the program's entry as DOS starts a program: argument 0 is the
// program's DOS path, followed by the given arguments. Returns how the call
// ended: the entry returning (Exit with its status), or the RunEnd that a
// platform service which never returns threw.
#include <functional>
#include <string>
#include <vector>

#include "host/RunEnd.h"

namespace host {

using ToolEntry = std::function<int(int argc, char** argv)>;

RunEnd CallEntry(const ToolEntry& entry, const std::string& programPath, const std::vector<std::string>& arguments);

} // namespace host
