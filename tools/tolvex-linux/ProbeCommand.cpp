#include "ProbeCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "ProbeText.h"
#include "ReadOnlyPc.h"

namespace tolvexlinux {

CLI::App* ProbeCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("probe", "Tell what the tool would see on this PC (as root; reads only)");
    sub->add_flag("--json", json_, "write the findings as JSON");
    return sub;
}

int ProbeCommand::Execute() {
    ReadOnlyPc opened("probe needs root (I/O ports, /dev/mem, /proc/kcore)");
    linuxpc::ProbeReport report = linuxpc::Probe(opened.Pc());
    if (json_) {
        std::cout << ProbeJson(report).dump(2) << '\n';
    } else {
        std::cout << ProbeText(report);
    }
    return report.stopped.empty() ? 0 : 3;
}

} // namespace tolvexlinux
