/*
 * Declares and carries out tolvex-linux run. Execute resolves the drive mapping and the variable
 * transport. With --skip-if-staged, and only when a look at the checks and the lock says the run
 * would go ahead, it compares what is already staged. It then hands the request to
 * linuxpc::StageRun with ToolMain and turns the result into a report file, an error line and an
 * exit status. The report path is checked before anything runs and written after the run or the
 * skip.
 */
#include "RunCommand.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "AlreadyStaged.h"
#include "RunReport.h"
#include "ThisPc.h"
#include "app/Entry.h"
#include "host/Interrupts.h"
#include "host/ShownText.h"
#include "host/dos/StagingPlan.h"
#include "linux/BoardAfterRestart.h"
#include "linux/BootMode.h"
#include "linux/StagedRun.h"
#include "linux/checks/RunChecks.h"
#include "programs/CommandError.h"
#include "programs/HostFiles.h"
#include "programs/RunEnding.h"
#include "programs/RunPlace.h"

namespace tolvexlinux {

namespace {

// Whether the run's checks would all pass and no other run holds the lock,
// looked at without taking it: only then is what is staged compared, as
// the request's read may raise an SMI.
bool RunWouldPass(const linuxpc::LinuxPcOptions& options, const std::vector<std::string>& switches, bool ignorePower) {
    // Built from the same options and switches the run will use, with efivarfs presence looked up
    // under options.root.
    linuxpc::CheckSetup setup{options.root, options.dos, switches, ignorePower, linuxpc::EfivarfsMounted(options.root)};
    linuxpc::RealFileSystems fileSystems;
    // FirstRefusal gives null only when no check refused. LockState just looks at the lock, so a
    // run held elsewhere makes this false without waiting.
    return linuxpc::FirstRefusal(linuxpc::RunChecks(setup, fileSystems)) == nullptr &&
           linuxpc::LockState(options.root).passed;
}

// What is in place of what this run would leave, read through this PC as
// status reads it. None when the ports cannot be opened or a read stopped:
// the run then goes on as without the comparison.
std::optional<StagedState> FindStagedHere(const linuxpc::LinuxPcOptions& runOptions,
                                          const std::vector<std::string>& switches) {
    ThisPcBoard pc(runOptions.root, runOptions.variables);
    // A non-zero iopl errno means nothing can be read. Returning none lets the run go on as if
    // --skip-if-staged had not been given.
    if (pc.OpenError() != 0) return std::nullopt;
    StagedState state = FindStagedState(runOptions.dos, switches, pc.Board());
    // A state found after a read stopped is discarded rather than compared.
    if (!pc.Board().Stopped().empty()) return std::nullopt;
    return state;
}

} // namespace

CLI::App* RunCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("run", "Check this PC, then run the tool on it (as root)");
    sub->footer(
        "PROGRAM is the DOS path of the program file (argument 0), e.g. C:\\TOLVEX.EXE; SWITCHes are the tool's, "
        "e.g. /NR /ROM:NEW.ROM.\nBefore any port or file is touched, the run is refused (one line, status 2) under "
        "kernel lockdown, while another tolvex-linux run holds /run/lock/tolvex-linux.lock, on battery power, when "
        "a drive is not on FAT or the staging drive lacks room for DOSROM, and when the firmware's variable store "
        "cannot take the flash request.\nExit status: the tool's; the machine restarts after a staged update; 2 when "
        "tolvex-linux refuses; 3 when the run stopped on a fault (a range the kernel refused, an MSR the "
        "processor lacks); 4 when the tool succeeded but a file it staged was replaced or removed by another program "
        "before the run ended; 129, 130 or 143 when SIGHUP, Ctrl-C or SIGTERM ended the run.");
    // Each --drive takes a single X=DIR value, so a PROGRAM that follows is not swallowed as
    // another drive.
    sub->add_option("--drive", drives_,
                    "map drive X: to the mounted folder DIR (X=DIR; C: defaults to the current folder)")
        ->allow_extra_args(false);
    DeclareVariables(*sub, variables_);
    sub->add_flag("--ignore-power", ignorePower_, "run on battery power or with a low battery");
    // The range caps the wait at an hour. Execute turns these seconds into milliseconds.
    sub->add_option("--lock-wait", lockWait_, "seconds to wait for another tolvex-linux run to end")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    sub->add_option("--report", report_, "write the checks and how the run ended as JSON to FILE");
    sub->add_flag("--skip-if-staged", skipIfStaged_,
                  "do not run the tool when DOSROM and the flash request already hold what it would leave (status 0)");
    sub->add_option("program", program_, "the program's DOS path")->required();
    sub->add_option("switches", switches_, "the tool's switches");
    sub->positionals_at_end(true);
    return sub;
}

int RunCommand::Execute() {
    // This refusal comes before the run place, the transport or the report path is looked at.
    if (geteuid() != 0) throw programs::CommandError("run needs root (I/O ports, /dev/mem, /proc/kcore, MSRs)");
    linuxpc::StageRequest request;
    linuxpc::LinuxPcOptions& options = request.options;
    programs::RunPlace place = programs::ReadRunPlace(drives_, program_);
    options.dos.drives = place.drives;
    options.dos.programPath = place.programPath;
    // This can itself refuse when --variables efivarfs names an efivarfs that is not mounted.
    options.variables = ChosenTransport(variables_, options.root);
    // The report path is checked up front, so a bad FILE refuses before the tool runs rather than
    // after it.
    if (!report_.empty()) programs::CheckOutputFile(report_);
    request.switches = switches_;
    std::optional<StagedState> found;
    // The comparison reads the request through this PC, which may raise an SMI, so it is attempted
    // only when the run would pass anyway. Otherwise found stays empty and the run reports its own
    // refusal.
    if (skipIfStaged_ && RunWouldPass(options, switches_, ignorePower_)) found = FindStagedHere(options, switches_);
    // When InPlace() holds, the tool is not run: the report takes the already-staged form and
    // status 0 is returned.
    if (found && found->InPlace()) {
        if (!report_.empty()) {
            const std::string json = AlreadyStagedReportJson(*found);
            programs::WriteHostFile(report_, std::vector<uint8_t>(json.begin(), json.end()));
        }
        std::cout << "Already staged: " << host::ShownText(found->plan.stagingDos)
                  << " and the flash request hold what this run would leave; the tool was not run." << std::endl;
        return 0;
    }
    // Progress lines go to standard error; the last argument tells StagingProgress whether that is
    // a terminal.
    options.dos.stagingProgress =
        host::StagingProgress(options.dos, switches_, std::cerr, ::isatty(STDERR_FILENO) == 1);
    request.ignorePower = ignorePower_;
    // Seconds become whole milliseconds, truncated: the default 10 gives 10000, and 2.5 gives
    // 2500.
    request.lockWait = std::chrono::milliseconds(static_cast<int64_t>(lockWait_ * 1000));
    request.lockWaiting = [](const std::string& line) { std::cerr << "tolvex-linux: " << line << std::endl; };

    // Ctrl-C lets a file write or a variable set under way complete, then ends the run.
    host::CatchInterrupts();
    linuxpc::RealInstructions instructions;
    linuxpc::RealKernel kernel;
    linuxpc::RealFileSystems fileSystems;
    // The request is moved into StageRun. Because options refers into request.options, neither is
    // used after this line.
    linuxpc::StagedRun run = linuxpc::StageRun(instructions, kernel, fileSystems, std::move(request), ToolMain);
    // Flushing standard output first keeps the tool's output ahead of the report and any error
    // line.
    std::cout.flush();
    if (!report_.empty()) {
        // The report is written even for a refused run, before the refusal is thrown, so FILE
        // records the check that refused.
        const std::string json = RunReportJson(run, found ? &*found : nullptr);
        programs::WriteHostFile(report_, std::vector<uint8_t>(json.begin(), json.end()));
    }
    if (!run.refusal.empty()) throw programs::CommandError(run.refusal);
    const linuxpc::Outcome& outcome = run.outcome;
    // Only a fault or an interrupt gets a message line; an exit or a restart prints nothing more.
    if (outcome.ended == host::EndKind::Fault || outcome.ended == host::EndKind::Interrupted) {
        std::cerr << host::MessageLine("tolvex-linux", outcome.text);
    }
    // ExitStatus maps the ending to a process status. SayReplacedFiles then reports any staged
    // file another program replaced or removed, and may change the status (the footer gives 4).
    const int status = host::ExitStatus(outcome.ended, outcome.status);
    return programs::SayReplacedFiles("tolvex-linux", run.replacedFiles, status);
}

} // namespace tolvexlinux
