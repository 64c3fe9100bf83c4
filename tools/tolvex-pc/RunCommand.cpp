/*
 * Runs the tool on a simulated PC: Execute checks every option and output path, builds a RunSetup
 * and hands it to RunTool, then reports the result. Setup failures become CommandErrors before
 * anything runs; after the run, messages go to standard error and the exit status comes from the
 * outcome, adjusted when staged files were replaced. The report and trace are written last, and a
 * failure there is said without changing the status.
 */
#include "RunCommand.h"

#include <cmath>
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "RunReport.h"
#include "SimBoardView.h"
#include "host/Interrupts.h"
#include "host/ShownText.h"
#include "host/dos/StagingPlan.h"
#include "programs/CommandError.h"
#include "programs/HostFiles.h"
#include "programs/OutputFile.h"
#include "programs/RunEnding.h"
#include "programs/RunPlace.h"
#include "sim/board/BoardFile.h"

namespace tolvexpc {

namespace {

namespace fs = std::filesystem;

const char* const Program = "tolvex-pc";

// Whether two names reach one file: the same path once "." and ".." and
// links are resolved, or the same existing file.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // weakly_canonical resolves even a path that doesn't exist yet; if it fails, equivalent still
    // matches two existing names of one file and is false otherwise.
    fs::path first = fs::weakly_canonical(a, error), second = fs::weakly_canonical(b, error);
    if (!error && first == second) return true;
    return fs::equivalent(a, b, error) && !error;
}

void Say(const std::string& text) { std::cerr << host::MessageLine(Program, text); }

// A file written after the run: its failure is said, and leaves the run's
// status as it is.
template <class Write>
void WriteAfterRun(const char* what, const Write& write) {
    // Only CommandError is caught here; any other exception leaves Execute.
    try {
        write();
    } catch (const programs::CommandError& error) {
        Say(std::string("the ") + what + " is missing: " + error.what());
    }
}

} // namespace

CLI::App* RunCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("run", "Run the tool on a simulated PC");
    sub->footer(
        "PROGRAM is the DOS path of the program file (argument 0), e.g. C:\\TOOLS\\TOLVEX.EXE; SWITCHes are the "
        "tool's, e.g. /NR /ROM:NEW.ROM.\nExit status: the tool's; 0 after the warm restart; 2 when tolvex-pc "
        "refuses; 3 when the simulated machine stopped on a fault or restarted without the tool's warm-boot "
        "flag; 4 when the tool succeeded but a file it staged was replaced or removed by another program before "
        "the run ended; 129, 130 or 143 when SIGHUP, Ctrl-C or SIGTERM ended the run.");
    sub->add_option("--board", board_, "board file (default: the built-in demo board)");
    sub->add_option("--drive", drives_, "map drive X: to host folder DIR (X=DIR; C: defaults to the current folder)")
        ->allow_extra_args(false);
    nvramOption_ = sub->add_option("--nvram", nvram_,
                                   "NVRAM folder, locked for the run; each variable set or deleted is written to it "
                                   "before the firmware answers (default: in memory)");
    sub->add_option("--lock-wait", lockWait_, "seconds to wait for another run's lock on the NVRAM folder (0-3600)")
        ->capture_default_str();
    sub->add_option("--report", report_, "write how the run ended as JSON to FILE");
    sub->add_option("--trace", trace_, "write every port, memory and SMI access to FILE");
    sub->add_option("program", program_, "the program's DOS path")->required();
    sub->add_option("switches", switches_, "the tool's switches");
    sub->positionals_at_end(true);
    return sub;
}

int RunCommand::Execute() {
    // Interrupts are caught first, so a signal at any later step is noted.
    host::CatchInterrupts();
    // NaN passes any comparison with the range's ends.
    if (!std::isfinite(lockWait_) || lockWait_ < 0 || lockWait_ > 3600) {
        throw programs::CommandError("--lock-wait " + std::to_string(lockWait_) +
                                     " is not a number of seconds from 0 to 3600");
    }
    // An explicit but empty --nvram is refused instead of falling back to the in-memory store.
    if (nvramOption_->count() > 0 && nvram_.empty())
        throw programs::CommandError("--nvram needs a folder name, not an empty one");
    toolrun::RunSetup setup;
    setup.board = LoadBoard(board_);
    programs::RunPlace place = programs::ReadRunPlace(drives_, program_);
    setup.drives = place.drives;
    setup.programPath = place.programPath;
    setup.switches = switches_;
    if (!nvram_.empty()) {
        // A folder that doesn't exist yet is accepted; only an existing non-folder is refused.
        if (fs::exists(nvram_) && !fs::is_directory(nvram_))
            throw programs::CommandError("--nvram " + nvram_ + " is not a folder");
        setup.nvramFolder = fs::path(nvram_);
    }
    // Seconds become whole milliseconds with the fraction cut: 2.5 gives 2500, 0.0004 gives 0.
    setup.lockWait = std::chrono::milliseconds(static_cast<int64_t>(lockWait_ * 1000));
    setup.lockWaiting = [](const std::string& line) { Say(line); };
    setup.trace = !trace_.empty();
    host::DosConfig dos;
    dos.drives = setup.drives;
    dos.programPath = setup.programPath;
    // How progress is shown depends on whether standard error is a terminal.
    setup.stagingProgress = host::StagingProgress(dos, setup.switches, std::cerr, ::isatty(STDERR_FILENO) == 1);
    // Where the results go is checked before the run, not after it.
    if (!report_.empty() && !trace_.empty() && SameFile(report_, trace_)) {
        throw programs::CommandError("--report and --trace name the same file " + report_);
    }
    // A path already there keeps its bytes, and one made only to test it is removed again by
    // CheckOutputFile.
    if (!report_.empty()) programs::CheckOutputFile(report_);
    if (!trace_.empty()) programs::CheckOutputFile(trace_);

    toolrun::RunResult result;
    try {
        result = toolrun::RunTool(setup);
    } catch (const toolrun::SetupError& error) {
        // A SetupError leaves as a CommandError, so the command ends with status 2.
        throw programs::CommandError(error.what());
    }
    // The tool's standard output is flushed before any message below goes to standard error.
    std::cout.flush();
    int status = host::ExitStatus(result.outcome.ended, result.outcome.status);
    for (const std::string& skipped : result.nvramSkipped) Say("NVRAM file skipped: " + skipped);
    for (const std::string& failed : result.nvramErrors) Say("NVRAM not written: " + failed);
    if (result.outcome.ended == host::EndKind::Fault) {
        Say("the machine stopped: " + result.outcome.text);
    }
    if (result.outcome.ended == host::EndKind::Interrupted) Say(result.outcome.text);
    // SayReplacedFiles may change the status: 4 when the tool succeeded but a staged file was
    // replaced or removed.
    status = programs::SayReplacedFiles(Program, result.replacedFiles, status);
    if (!report_.empty())
        WriteAfterRun("report", [&] {
            std::string json = RunReportJson(result);
            programs::WriteHostFile(report_, std::vector<uint8_t>(json.begin(), json.end()));
        });
    if (!trace_.empty()) {
        WriteAfterRun("trace", [&] {
            // The trace goes through an OutputFile and is committed only after every record is
            // written.
            programs::OutputFile trace(trace_);
            for (const sim::AccessRecord& record : result.trace) sim::WriteRecord(trace.Stream(), record);
            trace.Commit();
        });
    }
    return status;
}

} // namespace tolvexpc
