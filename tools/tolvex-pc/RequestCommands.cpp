#include "RequestCommands.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "request/Cancel.h"
#include "request/CommandTexts.h"
#include "request/Result.h"
#include "request/Status.h"

namespace tolvexpc {

CLI::App* StatusCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("status", request::kStatusHelp);
    sub->footer(request::kStatusFooter);
    board_.Declare(*sub);
    sub->add_flag("--json", json_, "write the findings as JSON");
    return sub;
}

int StatusCommand::Execute() {
    SimBoardView board(board_);
    request::StatusReport report = request::Status(board);
    if (json_) {
        request::WriteJson(std::cout, request::StatusJson(report));
    } else {
        std::cout << request::StatusText(report);
    }
    return request::StatusExit(report);
}

CLI::App* CancelCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("cancel", request::kCancelHelp);
    sub->footer(request::kCancelFooter);
    board_.Declare(*sub);
    sub->add_flag("--keep-file", keepFile_, "leave the staging file where it is");
    return sub;
}

int CancelCommand::Execute() {
    SimBoardView board(board_);
    request::CancelReport report = request::Cancel(board, keepFile_);
    std::cout << report.text;
    return report.status;
}

CLI::App* ResultCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("result", request::kResultHelp);
    sub->footer(request::kResultFooter);
    board_.Declare(*sub);
    sub->add_option("--file", file_, "the staging file to compare (default: the request's, else the newest DOSROM on drive C:)");
    sub->add_flag("--json", json_, "write the findings as JSON");
    return sub;
}

int ResultCommand::Execute() {
    SimBoardView board(board_);
    request::ResultReport report = request::Result(board, file_);
    if (json_) {
        request::WriteJson(std::cout, request::ResultJson(report));
    } else {
        std::cout << request::ResultText(report);
    }
    return request::ResultExit(report);
}

} // namespace tolvexpc
