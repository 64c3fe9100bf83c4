#include "CaptureCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "ReadOnlyPc.h"
#include "linux/probe/Capture.h"

namespace tolvexlinux {

CLI::App* CaptureCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand(
        "capture", "Write this PC as a board file and memory images for tolvex-pc run --board DIR/board.toml (as root; reads only)");
    sub->add_option("-o", folder_, "the folder to write")->required();
    return sub;
}

int CaptureCommand::Execute() {
    ReadOnlyPc opened("capture needs root (I/O ports, /dev/mem, /proc/kcore, MSRs)");
    linuxpc::CaptureResult result = linuxpc::Capture(opened.Pc(), folder_);
    for (const std::string& file : result.files) std::cout << folder_ << "/" << file << '\n';
    for (const std::string& missing : result.left_out) std::cerr << "tolvex-linux: not captured: " << missing << '\n';
    if (!result.stopped.empty()) {
        std::cerr << "tolvex-linux: " << result.stopped << '\n';
        return 3;
    }
    return 0;
}

} // namespace tolvexlinux
