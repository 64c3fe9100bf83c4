// The tool's program file. Run directly, it runs on the built-in demo board
// with drive C: at its own folder and argument 0 C:\<ITS FILE NAME>, so a
// copy that carries an update package stages that package.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/Interrupts.h"
#include "host/ShownText.h"
#include "programs/RunEnding.h"
#include "sim/board/BoardFile.h"
#include "toolrun/ToolRun.h"

namespace {

std::filesystem::path OwnFile(const char* argument0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) self = std::filesystem::absolute(argument0, error);
    return self;
}

std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path self = OwnFile(argc > 0 ? argv[0] : "tolvex");
    toolrun::RunSetup setup;
    setup.board = sim::DemoBoard();
    setup.drives['C'] = self.parent_path().string();
    setup.programPath = "C:\\" + UpperCase(self.filename().string());
    for (int i = 1; i < argc; ++i) setup.switches.emplace_back(argv[i]);
    host::CatchInterrupts();
    try {
        toolrun::RunResult result = toolrun::RunTool(setup);
        std::cout.flush();
        if (result.outcome.ended == host::EndKind::Fault) {
            std::cerr << host::MessageLine("tolvex", "the machine stopped: " + result.outcome.text);
        }
        const int status = host::ExitStatus(result.outcome.ended, result.outcome.status);
        return programs::SayReplacedFiles("tolvex", result.replacedFiles, status);
    } catch (const toolrun::SetupError& error) {
        std::cerr << host::MessageLine("tolvex", error.what());
        return 2;
    }
}
