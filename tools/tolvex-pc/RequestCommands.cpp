#include "RequestCommands.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "request/Answers.h"
#include "request/CommandTexts.h"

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
    return request::AnswerStatus(board, json_, std::cout);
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
    return request::AnswerCancel(board, keepFile_, std::cout);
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
    return request::AnswerResult(board, file_, json_, std::cout);
}

} // namespace tolvexpc
