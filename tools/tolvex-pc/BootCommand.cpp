/*
 * Runs tolvex-pc boot: one simulated boot in which sim::BootUpdate carries out or refuses a
 * pending flash request on the board the options name. Execute prints what happened, writes it as
 * JSON when asked and maps the outcome to the exit status. BootText and BootJson read the same
 * BootReport.
 */
#include "BootCommand.h"

#include <iostream>

#include <CLI/CLI.hpp>

#include "host/ShownText.h"
#include "programs/HostFiles.h"
#include "request/BlockJson.h"
#include "request/FlashRequestText.h"
#include "sim/firmware/UpdateAtBoot.h"

namespace tolvexpc {

namespace {

// Refused and FlashFailed map to these; NoRequest and Updated fall through to 0 in Execute.
constexpr int kRefusedStatus = 1;
constexpr int kFlashFailedStatus = 3;

using Outcome = sim::BootReport::Outcome;

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::NoRequest: return "no_request";
    case Outcome::Updated: return "updated";
    case Outcome::Refused: return "refused";
    case Outcome::FlashFailed: return "flash_failed";
    }
    // Reached only for a value outside the enum; the empty name keeps "outcome" a string.
    return "";
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    // Parts are joined with "; ", so {"a", "b"} gives "a; b" and an empty list gives "". A
    // separator is added only once text is non-empty, so {"", "b"} gives "b".
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

std::string BootText(const sim::BootReport& r) {
    std::string t;
    // With no request only the "Booted on" line is written, ending ": no flash request.";
    // otherwise the request's line and whether it was deleted come first.
    if (r.outcome != Outcome::NoRequest) {
        t += "Flash request";
        if (r.request) t += " for " + r.request->path + " (flags " + request::FlagNames(r.request->flags) + ")";
        t += ": ";
        switch (r.outcome) {
        case Outcome::Updated: t += "flashed the image of " + host::EscapedText(r.stagingFile) + ".\n"; break;
        case Outcome::Refused: t += "refused: " + Joined(r.reasons) + ".\n"; break;
        case Outcome::FlashFailed: t += "the flash could not be written: " + Joined(r.reasons) + ".\n"; break;
        case Outcome::NoRequest: break;
        }
        t += r.requestDeleted ? "The request was deleted.\n" : "The request was kept.\n";
    }
    t += "Booted on " +
         (r.after ? request::BlockLine(*r.after) : std::string("a firmware without a \"$CN1368$\" block"));
    t += r.outcome == Outcome::NoRequest ? ": no flash request.\n" : ".\n";
    return t;
}

nlohmann::ordered_json BootJson(const sim::BootReport& r) {
    nlohmann::ordered_json j;
    j["outcome"] = OutcomeName(r.outcome);
    if (r.request) {
        j["request"] = {{"flags", r.request->flags},
                        {"flag_names", request::FlagNames(r.request->flags)},
                        {"image_offset", r.request->imageOffset},
                        {"path", r.request->path}};
    } else {
        j["request"] = nullptr;
    }
    // An empty staging file name becomes null rather than "".
    j["staging_file"] = r.stagingFile.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.stagingFile);
    j["reasons"] = r.reasons;
    j["version_note"] = r.versionNote;
    j["firmware_before"] = request::BlockJson(r.before);
    j["firmware_after"] = request::BlockJson(r.after);
    j["request_deleted"] = r.requestDeleted;
    return j;
}

} // namespace

CLI::App* BootCommand::Declare(CLI::App& app) {
    CLI::App* sub =
        app.add_subcommand("boot", "Boot the simulated board once: its firmware carries out a pending update");
    sub->footer(
        "The firmware reads \"NoxELUtility\", checks the staging file it names on drive C: (as status does), "
        "flashes the image into the NVRAM folder's flash file and deletes the request; a refused request is deleted "
        "too.\nExit status: 0 booted (no request, or updated); 1 the update was refused (old firmware kept); 3 the "
        "flash could not be written (request kept); 2 refused by tolvex-pc.");
    board_.Declare(*sub);
    sub->add_option("--report", report_, "write what the boot did as JSON to FILE");
    return sub;
}

int BootCommand::Execute() {
    // Checked before the boot, so a bad FILE refuses before the simulated board is booted.
    if (!report_.empty()) programs::CheckOutputFile(report_);
    SimBoardView board(board_);
    sim::BootReport report = sim::BootUpdate(board.Board(), board.Store(), board.Drives(), board.Folder());
    std::cout << BootText(report);
    if (!report_.empty()) {
        std::string json =
            BootJson(report).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        programs::WriteHostFile(report_, std::vector<uint8_t>(json.begin(), json.end()));
    }
    // The status is chosen after the report is written, so a refused or failed flash still leaves
    // FILE.
    switch (report.outcome) {
    case Outcome::Refused: return kRefusedStatus;
    case Outcome::FlashFailed: return kFlashFailedStatus;
    default: return 0;
    }
}

} // namespace tolvexpc
