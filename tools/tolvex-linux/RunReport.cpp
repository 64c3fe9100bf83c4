/*
 * Builds the --report JSON of tolvex-linux run. It works either from a StagedRun that ran or was
 * refused, or, for --skip-if-staged, from what was found already staged. Both forms write the same
 * keys in the same order, dumped with a two-space indent and a trailing newline.
 */
#include "RunReport.h"

#include <nlohmann/json.hpp>

#include "programs/RunEnding.h"

namespace tolvexlinux {

namespace {

using Json = nlohmann::ordered_json;

const char* EndedText(const linuxpc::StagedRun& run) {
    // A non-empty refusal makes the run "refused", whatever outcome holds.
    return run.refusal.empty() ? programs::EndedName(run.outcome.ended) : "refused";
}

Json FoundJson(const StagedState* found) {
    // With no comparison made, already_staged is null.
    if (found == nullptr) return nullptr;
    return {{"file_in_place", found->fileInPlace},
            {"request_in_place", found->requestInPlace},
            {"file", found->file},
            {"request", found->request}};
}

} // namespace

std::string RunReportJson(const linuxpc::StagedRun& run, const StagedState* found) {
    const bool ran = run.refusal.empty();
    Json report;
    report["ended"] = EndedText(run);
    // This is true when the staging file was written or at least one variable was set through
    // efivarfs.
    report["changed"] = (run.staging && run.staging->written) || !run.variablesSet.empty();
    // Status is a number only for a run that ended by exit. A restart, fault, interrupt or refusal
    // gives null.
    report["status"] = ran && run.outcome.ended == host::EndKind::Exit ? Json(run.outcome.status) : Json(nullptr);
    report["refusal"] = ran ? Json(nullptr) : Json(run.refusal);
    report["checks"] = Json::array();
    for (const linuxpc::Check& check : run.checks) {
        report["checks"].push_back({{"name", check.name}, {"passed", check.passed}, {"text", check.text}});
    }
    report["variables_set"] = Json::array();
    for (const linuxpc::Efivarfs::Written& set : run.variablesSet) {
        report["variables_set"].push_back(
            {{"name", set.name}, {"guid", set.guid}, {"attributes", set.attributes}, {"size", set.size}});
    }
    // The fault text appears only for a run that ended on a fault; a refused run gives null even
    // if the outcome holds text.
    report["fault"] = ran && run.outcome.ended == host::EndKind::Fault ? Json(run.outcome.text) : Json(nullptr);
    if (run.staging) {
        report["staging_file"] = {{"dos_path", run.staging->dosPath},
                                  {"host_path", run.staging->hostPath},
                                  {"size", run.staging->size},
                                  {"written", run.staging->written}};
    } else {
        report["staging_file"] = nullptr;
    }
    report["already_staged"] = FoundJson(found);
    return report.dump(2) + "\n";
}

std::string AlreadyStagedReportJson(const StagedState& found) {
    Json report;
    report["ended"] = "already_staged";
    report["changed"] = false;
    report["status"] = 0;
    report["refusal"] = nullptr;
    report["checks"] = Json::array();
    report["variables_set"] = Json::array();
    report["fault"] = nullptr;
    report["staging_file"] = {{"dos_path", found.plan.stagingDos},
                              {"host_path", *found.plan.stagingHost},
                              {"size", *found.plan.stagingBytes},
                              {"written", false}};
    report["already_staged"] = FoundJson(&found);
    return report.dump(2) + "\n";
}

} // namespace tolvexlinux
