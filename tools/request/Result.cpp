/*
 * Decides after a reboot whether a staged update took. Result reads the running block, finds the
 * pending request through FindPendingRequest, picks one staging file with PickStagingFile and sets
 * a verdict from those three; Summary then puts the report into one line. ResultText, ResultJson
 * and ResultExit only render a finished report. The staging file is picked before the verdict
 * because the Updated and NotApplied cases compare the running block with the block staged in that
 * file.
 */
#include "request/Result.h"

#include <sys/stat.h>

#include "host/ShownText.h"
#include "host/staged/BlockTexts.h"
#include "host/staged/StagedImage.h"
#include "host/staged/StagedPath.h"
#include "request/BlockJson.h"
#include "request/PendingRequest.h"

namespace request {

namespace {

// Two blocks count as the same firmware when their version and date texts match; no other field is
// compared.
bool SameFirmware(const FirmwareInfoBlock& a, const FirmwareInfoBlock& b) {
    return staged::VersionText(a) == staged::VersionText(b) && staged::DateText(a) == staged::DateText(b);
}

// Seconds and nanoseconds of the last change, to take the newest file.
struct timespec Changed(const std::string& path) {
    // Zero-initialised, so a file that stat cannot read reports time 0 and loses to any file it
    // can read.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mtim;
}

bool Newer(const struct timespec& a, const struct timespec& b) {
    // Seconds decide first and nanoseconds only break a tie: {5, 900} is newer than {4,
    // 999999999}, and equal times are not newer.
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The staging file to compare: the one given, or the one the request
// names, or the newest DOSROM on the FAT file systems that holds an image
// for the running model.
void PickStagingFile(BoardView& board, const PendingRequest& pending, const std::string& given, ResultReport& r) {
    // Without a running block there is no model to look for, so every candidate's block stays
    // empty below and only the modification time decides.
    const std::string model = r.running ? staged::ModelNoDots(*r.running) : std::string();
    std::vector<std::string> candidates;
    if (!given.empty()) {
        candidates.push_back(given);
    } else if (!pending.found.empty()) {
        candidates.push_back(pending.found.front());
    } else if (!pending.Present()) {
        for (const std::string& root : board.FatRoots()) {
            for (const std::string& file : staged::FindStagingFiles(root, kStagingSearchDepth))
                candidates.push_back(file);
        }
    }
    // Files with an image for the running model come first, then the newest.
    for (const std::string& file : candidates) {
        std::optional<FirmwareInfoBlock> block = r.running ? staged::StagedBlock(file, model) : std::nullopt;
        // The first candidate always wins; after that a file with an image beats one without, and
        // between two alike the newer wins. For A (image, old), B (no image, newer), C (image,
        // newest): A is taken, B loses to A, C replaces A.
        bool better = r.stagingFile.empty() || (block && !r.staged) ||
                      (block.has_value() == r.staged.has_value() && Newer(Changed(file), Changed(r.stagingFile)));
        if (!better) continue;
        r.stagingFile = file;
        r.staged = block;
    }
}

std::string Summary(const ResultReport& r) {
    const std::string running = r.running ? staged::VersionText(*r.running) + " (" + staged::DateText(*r.running) + ")"
                                          : std::string("no \"$CN1368$\" block");
    switch (r.verdict) {
    case ResultReport::Verdict::Updated: return "updated: the firmware now runs " + running + ", the staged version";
    case ResultReport::Verdict::NotAppliedYet:
        return "not applied yet: the flash request is still there; the firmware runs " + running;
    case ResultReport::Verdict::NotApplied:
        if (!r.staged) {
            return "not applied: the request is gone and " + host::EscapedText(r.stagingFile) +
                   " holds no image for the running model; the firmware runs " + running;
        }
        return "not applied: the request is gone and the firmware still runs " + running + ", not the staged " +
               staged::VersionText(*r.staged) + " (" + staged::DateText(*r.staged) + ")";
    case ResultReport::Verdict::NothingStaged: return "nothing was staged: no flash request and no staging file";
    }
    return {};
}

const char* VerdictName(ResultReport::Verdict verdict) {
    switch (verdict) {
    case ResultReport::Verdict::Updated: return "updated";
    case ResultReport::Verdict::NotAppliedYet: return "not_applied_yet";
    case ResultReport::Verdict::NotApplied: return "not_applied";
    case ResultReport::Verdict::NothingStaged: return "nothing_staged";
    }
    return "";
}

} // namespace

ResultReport Result(BoardView& board, const std::string& file) {
    ResultReport r;
    r.running = board.RunningBlock();
    PendingRequest pending = FindPendingRequest(board);
    r.requestPresent = pending.Present();
    PickStagingFile(board, pending, file, r);
    // A present request gives NotAppliedYet even when the running firmware already matches the
    // staged one.
    if (r.requestPresent) {
        r.verdict = ResultReport::Verdict::NotAppliedYet;
    } else if (r.stagingFile.empty()) {
        r.verdict = ResultReport::Verdict::NothingStaged;
    } else if (r.running && r.staged && SameFirmware(*r.running, *r.staged)) {
        r.verdict = ResultReport::Verdict::Updated;
    } else {
        r.verdict = ResultReport::Verdict::NotApplied;
    }
    r.summary = Summary(r);
    return r;
}

std::string ResultText(const ResultReport& r) {
    std::string t;
    t += "Running firmware: " + (r.running ? BlockLine(*r.running) : std::string("no \"$CN1368$\" block")) + "\n";
    t += std::string("Flash request: ") + (r.requestPresent ? "present" : "none") + "\n";
    if (!r.stagingFile.empty()) {
        t += "Staging file: " + host::EscapedText(r.stagingFile) + "\n";
        t += "Staged image: " + (r.staged ? BlockLine(*r.staged) : std::string("none for the running model")) + "\n";
    }
    t += "Result: " + r.summary + "\n";
    return t;
}

nlohmann::ordered_json ResultJson(const ResultReport& r) {
    nlohmann::ordered_json j;
    j["verdict"] = VerdictName(r.verdict);
    j["summary"] = r.summary;
    j["running_firmware"] = BlockJson(r.running);
    j["request_present"] = r.requestPresent;
    j["staging_file"] = r.stagingFile.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.stagingFile);
    j["staged_image"] = BlockJson(r.staged);
    return j;
}

int ResultExit(const ResultReport& r) {
    switch (r.verdict) {
    case ResultReport::Verdict::Updated: return kResultUpdated;
    case ResultReport::Verdict::NotAppliedYet: return kResultNotAppliedYet;
    case ResultReport::Verdict::NotApplied: return kResultNotApplied;
    case ResultReport::Verdict::NothingStaged: return kResultNothingStaged;
    }
    // A value outside the enumeration gets the not-applied status.
    return kResultNotApplied;
}

} // namespace request
