/*
 * Runs the read-only probe and reports it together with the conditions a run would meet, as text
 * or JSON. The drives are parsed first and the run conditions worked out. Lockdown is checked
 * before the PC is opened, so a locked-down kernel still gets its conditions listed before the
 * command fails.
 */
#include "ProbeCommand.h"

#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "ProbeText.h"
#include "ReadOnlyPc.h"
#include "RunConditions.h"
#include "host/Interrupts.h"
#include "host/ShownText.h"
#include "host/dos/RunArguments.h"
#include "linux/checks/RunChecks.h"
#include "programs/CommandError.h"

namespace tolvexlinux {

CLI::App* ProbeCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand(
        "probe", "Tell what the tool would see on this PC and what a run would meet (as root; reads only)");
    sub->add_flag("--json", json_, "write the findings as JSON");
    sub->add_option("--drive", drives_, "check drive X: as run would (X=DIR; C: defaults to the current folder)")
        ->allow_extra_args(false);
    return sub;
}

int ProbeCommand::Execute() {
    host::DosConfig dos;
    // C: starts as the current folder; a --drive C=DIR given below replaces it.
    dos.drives['C'] = std::filesystem::current_path().string();
    try {
        for (const std::string& text : drives_) {
            auto [letter, folder] = host::ParseDrive(text);
            dos.drives[letter] = folder;
        }
    } catch (const host::ArgumentError& error) {
        // Argument errors are rethrown as CommandError with the same message.
        throw programs::CommandError(error.what());
    }
    linuxpc::RealFileSystems fileSystems;
    const linuxpc::Root root;
    const RunConditions conditions = FindRunConditions(root, dos, fileSystems);
    const linuxpc::Check lockdown = linuxpc::CheckLockdown(root);
    if (!lockdown.passed) {
        if (json_) {
            nlohmann::ordered_json json;
            AddRunConditions(json, conditions);
            json["stopped"] = lockdown.text;
            std::cout << json.dump(2) << '\n';
        } else {
            std::cout << RunConditionsText(conditions);
        }
        throw programs::CommandError(lockdown.text);
    }
    ReadOnlyPc opened("probe needs root (I/O ports, /dev/mem, /proc/kcore)");
    // A signal is only noted: the probe, short, reads on to its end and puts
    // the index registers back before the process ends.
    host::CatchInterrupts();
    linuxpc::ProbeReport report = linuxpc::Probe(opened.Pc());
    if (json_) {
        nlohmann::ordered_json json = ProbeJson(report);
        // stopped is copied, erased and set again after the run conditions; since ordered_json
        // keeps insertion order, this makes it the last key.
        nlohmann::ordered_json stopped = json["stopped"];
        json.erase("stopped");
        AddRunConditions(json, conditions);
        json["stopped"] = stopped;
        // Text from the firmware that is no UTF-8 is shown with U+FFFD.
        std::cout << json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    } else {
        std::string text = ProbeText(report) + RunConditionsText(conditions);
        std::cout << host::TerminalText(text.data(), text.size());
    }
    if (int signal = host::InterruptSignal()) {
        std::cerr << host::MessageLine("tolvex-linux", host::InterruptText(signal));
        return 128 + signal;
    }
    // Exit 3 means the probe stopped partway; a signal takes precedence with 128 plus its number.
    return report.stopped.empty() ? 0 : 3;
}

} // namespace tolvexlinux
