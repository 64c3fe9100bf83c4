/*
 * Withdraws a pending flash request. It finds the request and the staging files it names, deletes
 * the request, then removes or keeps each file found, building the report text as it goes.
 */
#include "request/Cancel.h"

#include "host/ShownText.h"
#include "request/PendingRequest.h"

namespace request {

CancelReport Cancel(BoardView& board, bool keepFile) {
    CancelReport report;
    PendingRequest pending = FindPendingRequest(board);
    if (!pending.Present()) {
        // Nothing pending leaves the status at kCancelDone.
        report.text = "Nothing pending: no flash request to withdraw.\n";
        return report;
    }
    // The file is looked for before the variable goes: afterwards nothing
    // names it any more.
    if (std::string failed = board.DeleteRequest(); !failed.empty()) {
        // On a failed delete no file is touched.
        report.status = kCancelFailed;
        report.text = "The flash request could not be deleted: " + failed + "\nThe staging file was left as it was.\n";
        return report;
    }
    report.text = "Withdrew the flash request";
    if (pending.request) report.text += " for " + host::EscapedText(pending.request->path);
    report.text += ".\n";
    // Without request details there is no path, so no file is looked at.
    if (!pending.request) return report;
    if (pending.found.empty()) {
        report.text += "No staging file " + host::EscapedText(pending.request->path) + " on any " +
                       board.FatRootsName() + "; nothing to remove.\n";
        return report;
    }
    // A failed removal sets kCancelFailed, but the other files are still handled. With two files
    // where the first fails, the second is still removed.
    for (const std::string& file : pending.found) {
        if (keepFile) {
            report.text += "Kept " + host::EscapedText(file) + ".\n";
        } else if (std::string failed = board.RemoveFile(file); !failed.empty()) {
            report.status = kCancelFailed;
            report.text += "Could not remove " + host::EscapedText(file) + ": " + failed + "\n";
        } else {
            report.text += "Removed " + host::EscapedText(file) + ".\n";
        }
    }
    return report;
}

} // namespace request
