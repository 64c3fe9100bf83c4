/*
 * Holds the help and footer texts shared by the status, cancel and result subcommands, and the one
 * writer of their JSON output.
 */
#include "request/CommandTexts.h"

namespace request {

const char* const kStatusHelp = "Tell whether an update is pending and whether its staging file is whole";
// Commands append the program's own statuses from BoardAccess::MoreStatuses to each footer.
const char* const kStatusFooter =
    "Exit status: 0 pending and whole; 1 pending but the staging file is missing or damaged (or the request "
    "cannot be read); 4 nothing pending; 2 refused.";
const char* const kCancelHelp = "Withdraw a pending update: delete the flash request, then its staging file";
const char* const kCancelFooter =
    "The variable goes first, so the firmware never finds a request whose file is gone.\nExit status: 0 withdrawn, "
    "or nothing was pending; 1 the request could not be deleted (the file is left) or the file could not be "
    "removed; 2 refused.";
const char* const kResultHelp = "After the reboot: did the staged update take?";
const char* const kResultFooter =
    "Exit status: 0 updated; 1 not applied (request gone, firmware not the staged one); 4 not applied yet "
    "(request still there); 5 nothing was staged; 2 refused.";

void WriteJson(std::ostream& out, const nlohmann::ordered_json& json) {
    // Indent 2, non-ASCII left as UTF-8 rather than escaped, and invalid UTF-8 replaced with
    // U+FFFD instead of throwing.
    out << json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

} // namespace request
