#include "ProbeCommand.h"

#include <CLI/CLI.hpp>
#include <cstring>
#include <iostream>
#include <unistd.h>

#include "ProbeText.h"
#include "linux/LinuxPc.h"
#include "tolvex-pc/CommandError.h"

namespace tolvexlinux {

CLI::App* ProbeCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("probe", "Tell what the tool would see on this PC (as root; reads only)");
    sub->add_flag("--json", json_, "write the findings as JSON");
    return sub;
}

int ProbeCommand::Execute() {
    if (geteuid() != 0) throw tolvexpc::CommandError("probe needs root (I/O ports, /dev/mem, /proc/kcore)");
    linuxpc::RealInstructions instructions;
    linuxpc::RealKernel kernel;
    if (int error = instructions.Iopl(3)) throw tolvexpc::CommandError(std::string("iopl(3): ") + std::strerror(error));
    linuxpc::LinuxPcOptions options;
    options.writable = false;
    linuxpc::LinuxPc pc(instructions, kernel, std::move(options));
    linuxpc::ProbeReport report = linuxpc::Probe(pc);
    if (json_) {
        std::cout << ProbeJson(report).dump(2) << '\n';
    } else {
        std::cout << ProbeText(report);
    }
    return report.stopped.empty() ? 0 : 3;
}

} // namespace tolvexlinux
