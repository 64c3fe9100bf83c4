#include "RunCommand.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "CommandError.h"
#include "HostFiles.h"
#include "RunReport.h"
#include "SimBoardView.h"
#include "host/Interrupts.h"
#include "host/dos/RunArguments.h"
#include "sim/board/BoardFile.h"

namespace tolvexpc {

namespace {

namespace fs = std::filesystem;

constexpr int FaultStatus = 3;

void WriteTextFile(const std::string& path, const std::string& text) {
    WriteHostFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

CLI::App* RunCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("run", "Run the tool on a simulated PC");
    sub->footer(
        "PROGRAM is the DOS path of the program file (argument 0), e.g. C:\\TOOLS\\TOLVEX.EXE; SWITCHes are the "
        "tool's, e.g. /NR /ROM:NEW.ROM.\nExit status: the tool's; 0 after the warm restart; 2 when tolvex-pc "
        "refuses; 3 when the simulated machine stopped on a fault or restarted without the tool's warm-boot "
        "flag; 130 or 143 when Ctrl-C or SIGTERM ended the run.");
    sub->add_option("--board", board_, "board file (default: the built-in demo board)");
    sub->add_option("--drive", drives_, "map drive X: to host folder DIR (X=DIR; C: defaults to the current folder)")
        ->allow_extra_args(false);
    sub->add_option("--nvram", nvram_,
                    "NVRAM folder, locked for the run; each variable set or deleted is written to it before the "
                    "firmware answers (default: in memory)");
    sub->add_option("--lock-wait", lockWait_, "seconds to wait for another run's lock on the NVRAM folder")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    sub->add_option("--report", report_, "write how the run ended as JSON to FILE");
    sub->add_option("--trace", trace_, "write every port, memory and SMI access to FILE");
    sub->add_option("program", program_, "the program's DOS path")->required();
    sub->add_option("switches", switches_, "the tool's switches");
    sub->positionals_at_end(true);
    return sub;
}

int RunCommand::Execute() {
    host::CatchInterrupts();
    toolrun::RunSetup setup;
    setup.board = LoadBoard(board_);
    setup.drives['C'] = fs::current_path().string();
    try {
        for (const std::string& text : drives_) {
            auto [letter, folder] = host::ParseDrive(text);
            setup.drives[letter] = folder;
        }
        setup.programPath = host::ProgramDosPath(program_, setup.drives);
        host::CheckProgramFile(setup.programPath, setup.drives);
    } catch (const host::ArgumentError& error) {
        throw CommandError(error.what());
    }
    setup.switches = switches_;
    if (!nvram_.empty()) {
        if (fs::exists(nvram_) && !fs::is_directory(nvram_)) throw CommandError("--nvram " + nvram_ + " is not a folder");
        setup.nvramFolder = fs::path(nvram_);
    }
    setup.lockWait = std::chrono::milliseconds(static_cast<int64_t>(lockWait_ * 1000));
    setup.lockWaiting = [](const std::string& line) { std::cerr << "tolvex-pc: " << line << std::endl; };
    setup.trace = !trace_.empty();
    // Where the results go is checked before the run, not after it.
    if (!report_.empty()) CheckOutputFile(report_);
    if (!trace_.empty()) CheckOutputFile(trace_);

    toolrun::RunResult result;
    try {
        result = toolrun::RunTool(setup);
    } catch (const toolrun::SetupError& error) {
        throw CommandError(error.what());
    }
    std::cout.flush();
    if (!report_.empty()) WriteTextFile(report_, RunReportJson(result));
    if (!trace_.empty()) {
        std::ofstream trace(trace_, std::ios::trunc);
        for (const sim::AccessRecord& record : result.trace) sim::WriteRecord(trace, record);
        if (!trace) throw CommandError("cannot write " + trace_);
    }
    for (const std::string& skipped : result.nvramSkipped) std::cerr << "tolvex-pc: NVRAM file skipped: " << skipped << '\n';
    for (const std::string& failed : result.nvramErrors) std::cerr << "tolvex-pc: NVRAM not written: " << failed << '\n';
    if (result.outcome.ended == host::EndKind::Fault) {
        std::cerr << "tolvex-pc: the machine stopped: " << result.outcome.text << '\n';
        return FaultStatus;
    }
    if (result.outcome.ended == host::EndKind::Interrupted) std::cerr << "tolvex-pc: " << result.outcome.text << '\n';
    return toolrun::HostStatus(result.outcome);
}

} // namespace tolvexpc
