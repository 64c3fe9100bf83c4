#include "ProbeCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "ProbeText.h"
#include "ReadOnlyPc.h"
#include "host/Interrupts.h"
#include "host/ShownText.h"

namespace tolvexlinux {

CLI::App* ProbeCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("probe", "Tell what the tool would see on this PC (as root; reads only)");
    sub->add_flag("--json", json_, "write the findings as JSON");
    return sub;
}

int ProbeCommand::Execute() {
    ReadOnlyPc opened("probe needs root (I/O ports, /dev/mem, /proc/kcore)");
    // A signal is only noted: the probe, short, reads on to its end and puts
    // the index registers back before the process ends.
    host::CatchInterrupts();
    linuxpc::ProbeReport report = linuxpc::Probe(opened.Pc());
    if (json_) {
        // Text from the firmware that is no UTF-8 is shown with U+FFFD.
        std::cout << ProbeJson(report).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    } else {
        std::string text = ProbeText(report);
        std::cout << host::TerminalText(text.data(), text.size());
    }
    if (int signal = host::InterruptSignal()) {
        std::cerr << host::MessageLine("tolvex-linux", host::InterruptText(signal));
        return 128 + signal;
    }
    return report.stopped.empty() ? 0 : 3;
}

} // namespace tolvexlinux
