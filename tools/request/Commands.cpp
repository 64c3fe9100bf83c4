/*
 * Declares status, cancel and result on a host program's parser and runs them through a
 * BoardAccess, which supplies the board options, the extra exit statuses and the way the board is
 * opened. Declare binds each flag to a member, so parsing fills it before Execute reads it in the
 * callback given to With.
 */
#include "Commands.h"

#include <iostream>

#include <CLI/CLI.hpp>

#include "request/Answers.h"
#include "request/CommandTexts.h"

namespace request {

CLI::App* StatusCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("status", kStatusHelp);
    // The footer is built once at declaration: the shared statuses followed by the program's own.
    sub->footer(kStatusFooter + access_->MoreStatuses());
    // Each command owns its BoardAccess, so the board options are declared on each subcommand
    // separately.
    access_->Declare(*sub);
    sub->add_flag("--json", json_, "write the findings as JSON");
    return sub;
}

int StatusCommand::Execute() {
    // The status AnswerStatus returns comes back through With as the subcommand's exit status.
    return access_->With("status", [&](BoardView& board) { return AnswerStatus(board, json_, std::cout); });
}

CLI::App* CancelCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("cancel", kCancelHelp);
    sub->footer(kCancelFooter + access_->MoreStatuses());
    access_->Declare(*sub);
    sub->add_flag("--keep-file", keepFile_, "leave the staging file where it is");
    return sub;
}

int CancelCommand::Execute() {
    return access_->With("cancel", [&](BoardView& board) { return AnswerCancel(board, keepFile_, std::cout); });
}

CLI::App* ResultCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("result", kResultHelp);
    sub->footer(kResultFooter + access_->MoreStatuses());
    access_->Declare(*sub);
    // An empty file_ means no --file was given.
    sub->add_option("--file", file_,
                    "the staging file to compare (default: the request's, else the newest DOSROM " +
                        access_->WhereFilesAre() + ")");
    sub->add_flag("--json", json_, "write the findings as JSON");
    return sub;
}

int ResultCommand::Execute() {
    return access_->With("result", [&](BoardView& board) { return AnswerResult(board, file_, json_, std::cout); });
}

} // namespace request
