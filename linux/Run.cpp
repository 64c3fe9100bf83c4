#include "linux/Run.h"

namespace linuxpc {

Outcome Run(LinuxPc& pc, const ToolEntry& entry, const std::vector<std::string>& arguments) {
    platform::Services before = platform::Current();
    platform::Install(pc.Services());

    std::vector<std::string> texts;
    texts.push_back(pc.Dos().ProgramPath());
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    Outcome outcome;
    try {
        outcome.status = entry(static_cast<int>(texts.size()), argv.data());
    } catch (const host::RunEnd& end) {
        outcome.ended = end.kind;
        outcome.status = end.status;
        outcome.text = end.text;
    }
    pc.Dos().CloseAll();
    platform::Install(before);
    return outcome;
}

} // namespace linuxpc
