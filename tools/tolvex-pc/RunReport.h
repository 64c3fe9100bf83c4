#pragma once
// The --report of tolvex-pc run: how the machine ended, as JSON.
#include <string>

#include "toolrun/ToolRun.h"

namespace tolvexpc {

// {"ended": "exit" | "restart" | "fault" | "interrupted", "status": the exit
//  status or null,
//  "warm_boot_flag": the word at 0040:0072, "paused": whether "pause" ran,
//  "variables_set": [{"name", "guid", "attributes", "size"}, ...] in order,
//  "fault": the fault's text or null, "files_left_open": count,
//  "nvram_skipped": NVRAM folder files not loaded ["file: why", ...],
//  "nvram_errors": sets or deletes the folder refused ["file: why", ...]}
std::string RunReportJson(const toolrun::RunResult& result);

} // namespace tolvexpc
