/*
 * Works out whether an update is pending and whether its staging file is whole. Status reads the
 * running block and the pending request, checks the first file found with CheckStagedImage when
 * there is one, and sets one of four verdicts. Summary turns that verdict into a line, and
 * StatusText, StatusJson and StatusExit render the finished report. Summary relies on Status
 * having set image whenever PendingDamaged comes from a checked file.
 */
#include "request/Status.h"

#include "host/ShownText.h"
#include "request/BlockJson.h"
#include "request/FlashRequestText.h"

namespace request {

namespace {

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    // The separator goes only before each part after the first: {"a", "b"} gives "a; b".
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

std::string Summary(const StatusReport& r) {
    switch (r.verdict) {
    case StatusReport::Verdict::NothingPending: return "nothing pending";
    case StatusReport::Verdict::PendingWhole: return "pending and whole";
    case StatusReport::Verdict::PendingMissing:
        // PendingMissing covers both a request that does not decode and one whose file is on no
        // FAT root; whether request is set tells the two apart.
        if (!r.pending.request) return "pending but the request is damaged: " + r.pending.undecodable;
        return "pending but the staging file " + host::EscapedText(r.pending.request->path) +
               " is missing (not on any " + r.fatRootsName + ")";
    case StatusReport::Verdict::PendingDamaged:
        // PendingDamaged comes either from an unreadable request or from a checked file with
        // damage; only the latter has image set.
        if (r.pending.read.kind == RequestRead::Kind::Unreadable) {
            return "pending but the request cannot be read: " + r.pending.read.why;
        }
        return "pending but the staging file is damaged: " + Joined(r.image->damage);
    }
    return {};
}

const char* VerdictName(StatusReport::Verdict verdict) {
    switch (verdict) {
    case StatusReport::Verdict::NothingPending: return "nothing_pending";
    case StatusReport::Verdict::PendingWhole: return "pending_whole";
    case StatusReport::Verdict::PendingMissing: return "pending_missing";
    case StatusReport::Verdict::PendingDamaged: return "pending_damaged";
    }
    return "";
}

} // namespace

StatusReport Status(BoardView& board) {
    StatusReport report;
    report.running = board.RunningBlock();
    report.fatRootsName = board.FatRootsName();
    report.pending = FindPendingRequest(board);
    const PendingRequest& pending = report.pending;
    if (pending.read.kind == RequestRead::Kind::Absent) {
        report.verdict = StatusReport::Verdict::NothingPending;
    } else if (pending.read.kind == RequestRead::Kind::Unreadable) {
        report.verdict = StatusReport::Verdict::PendingDamaged;
    } else if (!pending.request || pending.found.empty()) {
        report.verdict = StatusReport::Verdict::PendingMissing;
    } else {
        // Only the first file found is checked; further copies are listed but not examined.
        report.image = staged::CheckStagedImage(pending.found.front(), *pending.request, report.running);
        report.verdict =
            report.image->Whole() ? StatusReport::Verdict::PendingWhole : StatusReport::Verdict::PendingDamaged;
    }
    report.summary = Summary(report);
    return report;
}

std::string StatusText(const StatusReport& r) {
    std::string t;
    t += "Running firmware: " + (r.running ? BlockLine(*r.running) : std::string("no \"$CN1368$\" block")) + "\n";
    // The raw data is described whenever the variable was read, whether it decodes or not.
    if (r.pending.read.kind == RequestRead::Kind::Present) {
        t += "Flash request:\n" + DescribeFlashRequest(r.pending.read.data);
    }
    for (size_t i = 0; i < r.pending.found.size(); ++i) {
        t += (i == 0 ? "Staging file: " : "Also on: ") + host::EscapedText(r.pending.found[i]);
        // The size is shown on the first line only, since it belongs to the checked file.
        if (i == 0 && r.image) t += " (" + std::to_string(r.image->size) + " bytes)";
        t += "\n";
    }
    if (r.image && !r.image->versionNote.empty()) t += "  " + r.image->versionNote + "\n";
    t += "Status: " + r.summary + "\n";
    return t;
}

nlohmann::ordered_json StatusJson(const StatusReport& r) {
    nlohmann::ordered_json j;
    j["verdict"] = VerdictName(r.verdict);
    j["summary"] = r.summary;
    j["running_firmware"] = BlockJson(r.running);
    if (r.pending.request) {
        const staged::FlashRequestData& q = *r.pending.request;
        j["request"] = {
            {"flags", q.flags}, {"flag_names", FlagNames(q.flags)}, {"image_offset", q.imageOffset}, {"path", q.path}};
    } else {
        j["request"] = nullptr;
    }
    j["searched"] = r.pending.searched;
    j["staging_file"] =
        r.pending.found.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.pending.found.front());
    // The files after the first go under also_found, which is an empty array when there are none.
    j["also_found"] =
        r.pending.found.size() > 1
            ? nlohmann::ordered_json(std::vector<std::string>(r.pending.found.begin() + 1, r.pending.found.end()))
            : nlohmann::ordered_json::array();
    // The image keys appear only when a file was checked, so their absence means no check was
    // made.
    if (r.image) {
        j["size"] = r.image->size;
        j["image_block"] = BlockJson(r.image->block);
        j["version_note"] = r.image->versionNote;
        j["damage"] = r.image->damage;
    }
    return j;
}

int StatusExit(const StatusReport& r) {
    switch (r.verdict) {
    case StatusReport::Verdict::NothingPending: return kStatusNothingPending;
    case StatusReport::Verdict::PendingWhole: return kStatusWhole;
    // PendingMissing and PendingDamaged share the damaged exit status.
    default: return kStatusDamaged;
    }
}

} // namespace request
