#pragma once
// The --report of tolvex-linux run, as JSON; keys as tolvex-pc run's where
// they mean the same.
#include <string>

#include "linux/StagedRun.h"

namespace tolvexlinux {

// {"ended": "exit" | "restart" | "fault" | "interrupted" | "refused",
//  "status": the tool's exit status or null, "refusal": the line or null,
//  "checks": [{"name", "passed", "text"}, ...] in the order made,
//  "variables_set": [{"name", "guid", "attributes", "size"}, ...] through
//  efivarfs, in order, "fault": the fault's text or null,
//  "staging_file": {"dos_path", "host_path", "size", "written"} or null}
std::string RunReportJson(const linuxpc::StagedRun& run);

} // namespace tolvexlinux
