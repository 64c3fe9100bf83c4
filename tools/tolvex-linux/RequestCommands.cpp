#include "RequestCommands.h"

#include <CLI/CLI.hpp>
#include <cstring>
#include <functional>
#include <iostream>
#include <unistd.h>

#include "StagingFileDigest.h"
#include "linux/BoardAfterRestart.h"
#include "linux/BootMode.h"
#include "request/Cancel.h"
#include "request/CommandTexts.h"
#include "request/Result.h"
#include "request/Status.h"
#include "tolvex-pc/CommandError.h"

namespace tolvexlinux {

namespace {

constexpr int kFaultStatus = 3;

linuxpc::Transport ChosenTransport(const std::string& variables, const linuxpc::Root& root) {
    if (variables == "smi") return linuxpc::Transport::Smi;
    if (variables == "efivarfs") {
        if (!linuxpc::EfivarfsMounted(root)) {
            throw tolvexpc::CommandError("--variables efivarfs: efivarfs is not mounted at " +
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
        throw tolvexpc::CommandError(command + " needs root (/dev/mem for the running firmware's block, firmware variables)");
    }
    linuxpc::LinuxPcOptions options;
    options.variables = ChosenTransport(variables, options.root);
    options.writable = options.variables == linuxpc::Transport::Smi;
    linuxpc::RealInstructions instructions;
    linuxpc::RealKernel kernel;
    if (int error = instructions.Iopl(3)) throw tolvexpc::CommandError(std::string("iopl(3): ") + std::strerror(error));
    const linuxpc::Transport transport = options.variables;
    linuxpc::LinuxPc pc(instructions, kernel, std::move(options));
    linuxpc::BoardAfterRestart board(pc, kernel, transport);
    int status = use(board);
    if (!board.Stopped().empty()) {
        std::cerr << "tolvex-linux: " << board.Stopped() << '\n';
        return kFaultStatus;
    }
    return status;
}

} // namespace

void RequestOptions::Declare(CLI::App& sub) {
    sub.add_option("--variables", variables,
                   "firmware variable transport (default: efivarfs when mounted at /sys/firmware/efi/efivars, else smi)")
        ->check(CLI::IsMember({"smi", "efivarfs"}));
}

CLI::App* StatusCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("status", request::kStatusHelp);
    sub->footer(std::string(request::kStatusFooter) + " 3: a read stopped on a range the kernel refused.");
    options_.Declare(*sub);
    sub->add_flag("--json", json_, "write the findings as JSON");
    return sub;
}

int StatusCommand::Execute() {
    return WithThisPc("status", options_.variables, [&](linuxpc::BoardAfterRestart& board) {
        request::StatusReport report = request::Status(board);
        if (json_) {
            nlohmann::ordered_json json = request::StatusJson(report);
            AddStagingFileDigest(json);
            request::WriteJson(std::cout, json);
        } else {
            std::cout << request::StatusText(report);
        }
        return request::StatusExit(report);
    });
}

CLI::App* CancelCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("cancel", request::kCancelHelp);
    sub->footer(std::string(request::kCancelFooter) + " 3: a read stopped on a range the kernel refused.");
    options_.Declare(*sub);
    sub->add_flag("--keep-file", keepFile_, "leave the staging file where it is");
    return sub;
}

int CancelCommand::Execute() {
    return WithThisPc("cancel", options_.variables, [&](linuxpc::BoardAfterRestart& board) {
        request::CancelReport report = request::Cancel(board, keepFile_);
        std::cout << report.text;
        return report.status;
    });
}

CLI::App* ResultCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("result", request::kResultHelp);
    sub->footer(std::string(request::kResultFooter) + " 3: a read stopped on a range the kernel refused.");
    options_.Declare(*sub);
    sub->add_option("--file", file_,
                    "the staging file to compare (default: the request's, else the newest DOSROM on the mounted FAT "
                    "file systems)");
    sub->add_flag("--json", json_, "write the findings as JSON");
    return sub;
}

int ResultCommand::Execute() {
    return WithThisPc("result", options_.variables, [&](linuxpc::BoardAfterRestart& board) {
        request::ResultReport report = request::Result(board, file_);
        if (json_) {
            nlohmann::ordered_json json = request::ResultJson(report);
            AddStagingFileDigest(json);
            request::WriteJson(std::cout, json);
        } else {
            std::cout << request::ResultText(report);
        }
        return request::ResultExit(report);
    });
}

} // namespace tolvexlinux
