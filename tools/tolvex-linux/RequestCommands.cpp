/*
 * Gives the shared status, cancel and result commands this PC as their board. With wraps the
 * caller's answer in WithThisPc, which checks for root, picks the variable transport from
 * --variables, opens the ports and only then runs the answer. A read that stopped replaces the
 * answer's status with the fault status.
 */
#include "RequestCommands.h"

#include <cstring>
#include <functional>
#include <iostream>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "ThisPc.h"
#include "platform/Machine.h"
#include "programs/CommandError.h"

namespace tolvexlinux {

namespace {

// Opens this PC and hands `use` the board; a fault on the way ends with
// status 3.
int WithThisPc(const std::string& command, const std::string& variables,
               const std::function<int(linuxpc::BoardAfterRestart&)>& use) {
    // Root is checked first, so a refusal happens before ChosenTransport or iopl touches anything.
    if (geteuid() != 0) {
        throw programs::CommandError(command +
                                     " needs root (/dev/mem for the running firmware's block, firmware variables)");
    }
    const linuxpc::Root root;
    ThisPcBoard pc(root, ChosenTransport(variables, root));
    if (int error = pc.OpenError()) throw programs::CommandError(std::string("iopl(3): ") + std::strerror(error));
    int status = use(pc.Board());
    // A non-empty Stopped() means a read stopped on a refused range. Its text goes to standard
    // error, and platform::FaultStatus replaces whatever the answer returned.
    if (!pc.Board().Stopped().empty()) {
        std::cerr << "tolvex-linux: " << pc.Board().Stopped() << '\n';
        return platform::FaultStatus;
    }
    return status;
}

} // namespace

void ThisPcAccess::Declare(CLI::App& sub) { DeclareVariables(sub, variables_); }

int ThisPcAccess::With(const std::string& command, const std::function<int(request::BoardView&)>& answer) {
    return WithThisPc(command, variables_, [&](linuxpc::BoardAfterRestart& board) { return answer(board); });
}

} // namespace tolvexlinux
