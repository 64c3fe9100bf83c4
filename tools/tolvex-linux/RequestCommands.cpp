#include "RequestCommands.h"

#include <cstring>
#include <functional>
#include <iostream>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "linux/BoardAfterRestart.h"
#include "linux/BootMode.h"
#include "platform/Machine.h"
#include "programs/CommandError.h"

namespace tolvexlinux {

namespace {

linuxpc::Transport ChosenTransport(const std::string& variables, const linuxpc::Root& root) {
    if (variables == "smi") return linuxpc::Transport::Smi;
    if (variables == "efivarfs") {
        if (!linuxpc::EfivarfsMounted(root)) {
            throw programs::CommandError("--variables efivarfs: efivarfs is not mounted at " +
                                         std::string(linuxpc::kEfivarsFolder));
        }
        return linuxpc::Transport::Efivarfs;
    }
    return linuxpc::DefaultTransport(root);
}

// Opens this PC (writable only for the SMI, whose call is a port write)
// and hands `use` the board; a fault on the way ends with status 3.
int WithThisPc(const std::string& command, const std::string& variables,
               const std::function<int(linuxpc::BoardAfterRestart&)>& use) {
    if (geteuid() != 0) {
        throw programs::CommandError(command +
                                     " needs root (/dev/mem for the running firmware's block, firmware variables)");
    }
    linuxpc::LinuxPcOptions options;
    options.variables = ChosenTransport(variables, options.root);
    options.writable = options.variables == linuxpc::Transport::Smi;
    linuxpc::RealInstructions instructions;
    linuxpc::RealKernel kernel;
    if (int error = instructions.Iopl(3)) throw programs::CommandError(std::string("iopl(3): ") + std::strerror(error));
    const linuxpc::Transport transport = options.variables;
    linuxpc::LinuxPc pc(instructions, kernel, std::move(options));
    linuxpc::BoardAfterRestart board(pc, kernel, transport);
    int status = use(board);
    if (!board.Stopped().empty()) {
        std::cerr << "tolvex-linux: " << board.Stopped() << '\n';
        return platform::FaultStatus;
    }
    return status;
}

} // namespace

void ThisPcAccess::Declare(CLI::App& sub) {
    sub.add_option(
           "--variables", variables_,
           "firmware variable transport (default: efivarfs when mounted at /sys/firmware/efi/efivars, else smi)")
        ->check(CLI::IsMember({"smi", "efivarfs"}));
}

int ThisPcAccess::With(const std::string& command, const std::function<int(request::BoardView&)>& answer) {
    return WithThisPc(command, variables_, [&](linuxpc::BoardAfterRestart& board) { return answer(board); });
}

} // namespace tolvexlinux
