/*
 * Runs the boot-time update: it finds the request variable, decodes it, resolves its path on drive
 * C: through the DOS path mapping, checks the staged image against the running info block, then
 * writes and applies the flash. Each step records what it saw in one BootReport, and each refusal
 * calls DeleteRequest and returns at once. The report's before and after both hold the running
 * block until an applied flash makes after read it again.
 */
#include "sim/firmware/UpdateAtBoot.h"

#include "host/Ucs2Text.h"
#include "host/dos/DosPaths.h"
#include "host/staged/StagedImage.h"
#include "sim/firmware/FlashChip.h"
#include "sim/firmware/InfoBlock.h"
#include "sim/firmware/VariableStatus.h"

namespace sim {

namespace {

// Rebuilds the board's running info block from its config and parses it; empty when the board has
// no running block, so before and after can both stay empty.
std::optional<FirmwareInfoBlock> Running(const Board& board) {
    const InfoBlockConfig* config = RunningBlock(board);
    if (config == nullptr) return std::nullopt;
    return FirmwareInfoBlock::FromBytes(BuildInfoBlock(*config).data());
}

// The report records only whether the delete succeeded; a failed delete adds a reason but leaves
// the outcome as it was.
void DeleteRequest(NvramStore& store, const std::u16string& name, BootReport& report) {
    uint8_t status = store.Delete(name, staged::RequestGuid());
    report.requestDeleted = status == variable_status::kSuccess;
    if (!report.requestDeleted) {
        report.reasons.push_back("the request could not be deleted from the NVRAM folder");
    }
}

} // namespace

BootReport BootUpdate(Board& board, NvramStore& store, const std::map<char, std::string>& drives,
                      const std::filesystem::path& folder) {
    BootReport report;
    report.before = Running(board);
    report.after = report.before;
    const std::u16string name = *host::Ucs2FromUtf8(staged::kRequestName);
    const NvramVariable* variable = store.Find(name, staged::RequestGuid());
    // No request: the outcome stays NoRequest and after equals before.
    if (variable == nullptr) return report;
    report.requestData = variable->data;

    std::string why;
    report.request = staged::DecodeFlashRequest(variable->data, why);
    // Set before any check so that every refusal below returns Refused; only the two flash steps
    // overwrite it.
    report.outcome = BootReport::Outcome::Refused;
    if (!report.request) {
        report.reasons.push_back("the request cannot be read: " + why);
        DeleteRequest(store, name, report);
        return report;
    }
    host::DosConfig config;
    config.drives = drives;
    std::optional<std::string> path = host::DosPaths(config).Resolve("C:" + report.request->path);
    std::error_code error;
    // The error_code overload keeps a failing status query from throwing; such a failure counts as
    // no file.
    if (!path || !std::filesystem::is_regular_file(*path, error)) {
        report.reasons.push_back("no file C:" + report.request->path);
        DeleteRequest(store, name, report);
        return report;
    }
    report.stagingFile = *path;
    staged::StagedImage image = staged::CheckStagedImage(*path, *report.request, report.before);
    report.versionNote = image.versionNote;
    if (!image.Whole()) {
        report.reasons = image.damage;
        DeleteRequest(store, name, report);
        return report;
    }
    // The part written runs from ImageOffset to the image's end: e.g. offset 0x200 and imageEnd
    // 0x10200 give 0x10000 bytes.
    if (auto failed =
            WriteFlash(folder, *path, report.request->imageOffset, image.imageEnd - report.request->imageOffset)) {
        // Unlike the refusals, no DeleteRequest runs here, so requestDeleted stays false.
        report.outcome = BootReport::Outcome::FlashFailed;
        report.reasons.push_back(*failed);
        return report;
    }
    if (auto failed = ApplyFlash(board, folder)) {
        report.outcome = BootReport::Outcome::FlashFailed;
        report.reasons.push_back(*failed);
        return report;
    }
    report.outcome = BootReport::Outcome::Updated;
    // after is read again from the board only once ApplyFlash has succeeded.
    report.after = Running(board);
    DeleteRequest(store, name, report);
    return report;
}

} // namespace sim
