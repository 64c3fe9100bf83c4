/*
 * Extracts the bracketed word of the lockdown file's first line, such as "integrity" from "none
 * [integrity] confidentiality".
 */
#include "linux/checks/Lockdown.h"

#include <fstream>

namespace linuxpc {

std::optional<std::string> LockdownMode(const Root& root) {
    std::ifstream file(root.Path(kLockdownFile));
    std::string line;
    if (!std::getline(file, line)) return std::nullopt;
    size_t open = line.find('[');
    size_t close = line.find(']', open);
    // With no '[' the search for ']' starts at npos and also fails; "[]" gives an empty mode, not
    // none.
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    return line.substr(open + 1, close - open - 1);
}

} // namespace linuxpc
