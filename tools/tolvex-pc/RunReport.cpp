/*
 * Turns a finished run's result into the --report text: one JSON object whose keys come out in the
 * order they are assigned here, indented by two spaces and ending with a newline.
 */
#include "RunReport.h"

#include <nlohmann/json.hpp>

#include "host/Guid.h"
#include "host/Ucs2Text.h"
#include "programs/RunEnding.h"

namespace tolvexpc {

std::string RunReportJson(const toolrun::RunResult& result) {
    const sim::Outcome& outcome = result.outcome;
    nlohmann::ordered_json report;
    report["ended"] = programs::EndedName(outcome.ended);
    // The key is always written, but it holds the status only when the tool exited; after a
    // restart, fault or interrupt it is null.
    report["status"] = outcome.ended == host::EndKind::Exit ? nlohmann::ordered_json(outcome.status) : nullptr;
    report["warm_boot_flag"] = result.warmBootFlag;
    report["paused"] = outcome.pauses > 0;
    // Starts as an empty array, so a run that set nothing still reports [] instead of leaving the
    // key out.
    report["variables_set"] = nlohmann::ordered_json::array();
    for (const sim::SetRecord& set : result.variablesSet) {
        report["variables_set"].push_back({{"name", host::Utf8FromUcs2(set.name)},
                                           {"guid", host::GuidText(set.guid)},
                                           {"attributes", set.attributes},
                                           {"size", set.size}});
    }
    report["fault"] = outcome.ended == host::EndKind::Fault ? nlohmann::ordered_json(outcome.text) : nullptr;
    report["files_left_open"] = outcome.filesLeftOpen;
    report["nvram_skipped"] = result.nvramSkipped;
    report["nvram_errors"] = result.nvramErrors;
    report["replaced_files"] = result.replacedFiles;
    // File names from the NVRAM folder need not be UTF-8: shown with U+FFFD.
    return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

} // namespace tolvexpc
