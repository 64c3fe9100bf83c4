/*
 * Writes this PC as a board file and memory images into the folder given with -o, listing each
 * file written on standard output and each part left out on standard error.
 */
#include "CaptureCommand.h"

#include <iostream>

#include <CLI/CLI.hpp>

#include "ReadOnlyPc.h"
#include "host/Interrupts.h"
#include "host/ShownText.h"
#include "linux/probe/Capture.h"

namespace tolvexlinux {

CLI::App* CaptureCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("capture", "Write this PC as a board file and memory images for tolvex-pc run "
                                                  "--board DIR/board.toml (as root; reads only)");
    sub->add_option("-o", folder_, "the folder to write")->required();
    return sub;
}

int CaptureCommand::Execute() {
    ReadOnlyPc opened("capture needs root (I/O ports, /dev/mem, /proc/kcore, MSRs)");
    // A signal is only noted: the capture reads on to its end and puts the
    // index registers back before the process ends.
    host::CatchInterrupts();
    linuxpc::CaptureResult result = linuxpc::Capture(opened.Pc(), folder_);
    for (const std::string& file : result.files) std::cout << host::EscapedText(folder_ + "/" + file) << '\n';
    for (const std::string& missing : result.left_out) {
        std::cerr << host::MessageLine("tolvex-linux", "not captured: " + missing);
    }
    if (!result.stopped.empty()) std::cerr << host::MessageLine("tolvex-linux", result.stopped);
    if (int signal = host::InterruptSignal()) {
        std::cerr << host::MessageLine("tolvex-linux", host::InterruptText(signal));
        // 128 plus the signal number follows the shell's convention for a process ended by a
        // signal.
        return 128 + signal;
    }
    // A capture that stopped partway exits with 3, after the files it did write have been listed.
    return result.stopped.empty() ? 0 : 3;
}

} // namespace tolvexlinux
