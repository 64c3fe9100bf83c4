/*
 * Builds a C-style argument vector and calls the entry, turning both its return and a thrown
 * RunEnd into one RunEnd.
 */
#include "host/ToolCall.h"

namespace host {

RunEnd CallEntry(const ToolEntry& entry, const std::string& programPath, const std::vector<std::string>& arguments) {
    std::vector<std::string> texts;
    texts.push_back(programPath);
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into `texts`, which lives through the call, and ends with a null pointer as a C
    // argv does.
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    try {
        return RunEnd{EndKind::Exit, entry(static_cast<int>(texts.size()), argv.data()), {}};
    } catch (const RunEnd& end) {
        return end;
    }
}

} // namespace host
