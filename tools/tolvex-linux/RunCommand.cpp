#include "RunCommand.h"

#include <CLI/CLI.hpp>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "app/Entry.h"
#include "host/Interrupts.h"
#include "host/ShownText.h"
#include "host/dos/RunArguments.h"
#include "linux/BootMode.h"
#include "linux/Run.h"
#include "tolvex-pc/CommandError.h"

namespace tolvexlinux {

namespace {
constexpr int FaultStatus = 3;
constexpr int ReplacedStatus = 4;
}

CLI::App* RunCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("run", "Run the tool on this PC (as root)");
    sub->footer(
        "PROGRAM is the DOS path of the program file (argument 0), e.g. C:\\TOLVEX.EXE; SWITCHes are the tool's, "
        "e.g. /NR /ROM:NEW.ROM.\nExit status: the tool's; the machine restarts after a staged update; 2 when "
        "tolvex-linux refuses; 3 when the run stopped on a fault (a range the kernel refused, an MSR the "
        "processor lacks); 4 when the tool succeeded but a file it staged was replaced or removed by another program "
        "before the run ended; 129, 130 or 143 when SIGHUP, Ctrl-C or SIGTERM ended the run.");
    sub->add_option("--drive", drives_, "map drive X: to the mounted folder DIR (X=DIR; C: defaults to the current folder)")
        ->allow_extra_args(false);
    sub->add_option("--variables", variables_,
                    "firmware variable transport (default: efivarfs when mounted at /sys/firmware/efi/efivars, else smi)")
        ->check(CLI::IsMember({"smi", "efivarfs"}));
    sub->add_option("program", program_, "the program's DOS path")->required();
    sub->add_option("switches", switches_, "the tool's switches");
    sub->positionals_at_end(true);
    return sub;
}

int RunCommand::Execute() {
    if (geteuid() != 0) throw tolvexpc::CommandError("run needs root (I/O ports, /dev/mem, /proc/kcore, MSRs)");
    linuxpc::LinuxPcOptions options;
    options.dos.drives['C'] = std::filesystem::current_path().string();
    try {
        for (const std::string& text : drives_) {
            auto [letter, folder] = host::ParseDrive(text);
            options.dos.drives[letter] = folder;
        }
        options.dos.programPath = host::ProgramDosPath(program_, options.dos.drives);
        host::CheckProgramFile(options.dos.programPath, options.dos.drives);
    } catch (const host::ArgumentError& error) {
        throw tolvexpc::CommandError(error.what());
    }
    options.variables = linuxpc::DefaultTransport(options.root);
    if (variables_ == "smi") options.variables = linuxpc::Transport::Smi;
    if (variables_ == "efivarfs") {
        if (!linuxpc::EfivarfsMounted(options.root)) {
            throw tolvexpc::CommandError("--variables efivarfs: efivarfs is not mounted at " +
                                         std::string(linuxpc::kEfivarsFolder));
        }
        options.variables = linuxpc::Transport::Efivarfs;
    }

    linuxpc::RealInstructions instructions;
    linuxpc::RealKernel kernel;
    if (int error = instructions.Iopl(3)) throw tolvexpc::CommandError(std::string("iopl(3): ") + std::strerror(error));
    linuxpc::LinuxPc pc(instructions, kernel, std::move(options));
    // Ctrl-C lets a file write or a variable set under way complete, then ends the run.
    host::CatchInterrupts();
    linuxpc::Outcome outcome = linuxpc::Run(pc, ToolMain, switches_);
    std::cout.flush();
    int status = outcome.status;
    switch (outcome.ended) {
    case host::EndKind::Fault:
        std::cerr << host::MessageLine("tolvex-linux", outcome.text);
        status = FaultStatus;
        break;
    case host::EndKind::Interrupted: std::cerr << host::MessageLine("tolvex-linux", outcome.text); break;
    case host::EndKind::Exit: break;
    case host::EndKind::Restart: status = 0; break;
    }
    for (const std::string& replaced : pc.Dos().ReplacedFiles()) {
        std::cerr << host::MessageLine("tolvex-linux", replaced + " was replaced or removed by another program "
                                                                  "after this run wrote it");
        if (status == 0) status = ReplacedStatus;
    }
    return status;
}

} // namespace tolvexlinux
