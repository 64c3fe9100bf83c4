#pragma once
// The --report of tolvex-linux run, as JSON; keys as tolvex-pc run's where
// they mean the same.
#include <string>

#include "AlreadyStaged.h"
#include "linux/StagedRun.h"

namespace tolvexlinux {

// {"ended": "exit" | "restart" | "fault" | "interrupted" | "refused",
//  "changed": whether the run wrote the staging file or set a variable,
//  "status": the tool's exit status or null, "refusal": the line or null,
//  "checks": [{"name", "passed", "text"}, ...] in the order made,
//  "variables_set": [{"name", "guid", "attributes", "size"}, ...] through
//  efivarfs, in order, "fault": the fault's text or null,
//  "staging_file": {"dos_path", "host_path", "size", "written"} or null,
//  "already_staged": what --skip-if-staged found, or null without it}
std::string RunReportJson(const linuxpc::StagedRun& run, const StagedState* found = nullptr);

// The report of a run --skip-if-staged left out because DOSROM and the
// request were in place: "ended": "already_staged", "changed": false,
// "status": 0, the staging file and what was found.
std::string AlreadyStagedReportJson(const StagedState& found);

} // namespace tolvexlinux
