/*
 * Resolves --variables into a transport and opens this PC's board for reading after the restart.
 * ThisPcBoard opens the ports first and builds the PC and the board only when iopl succeeded.
 */
#include "ThisPc.h"

#include <CLI/CLI.hpp>

#include "programs/CommandError.h"

namespace tolvexlinux {

void DeclareVariables(CLI::App& sub, std::string& variables) {
    sub.add_option(
           "--variables", variables,
           "firmware variable transport (default: efivarfs when mounted at /sys/firmware/efi/efivars, else smi)")
        ->check(CLI::IsMember({"smi", "efivarfs"}));
}

linuxpc::Transport ChosenTransport(const std::string& variables, const linuxpc::Root& root) {
    // An empty value (the option not given) falls through to DefaultTransport; the IsMember check
    // keeps any other string out.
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

ThisPcBoard::ThisPcBoard(const linuxpc::Root& root, linuxpc::Transport transport) {
    // On failure openError_ keeps the errno and pc_ and board_ stay null, so callers must check
    // OpenError() before calling Board().
    openError_ = instructions_.Iopl(3);
    if (openError_ != 0) return;
    linuxpc::LinuxPcOptions options;
    options.root = root;
    options.variables = transport;
    options.writable = transport == linuxpc::Transport::Smi;
    pc_ = std::make_unique<linuxpc::LinuxPc>(instructions_, kernel_, std::move(options));
    // board_ is built from *pc_ and kernel_; as the last member, it is destroyed before both.
    board_ = std::make_unique<linuxpc::BoardAfterRestart>(*pc_, kernel_, transport);
}

} // namespace tolvexlinux
