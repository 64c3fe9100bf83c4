// tolvex-pc: runs the Tolvex tool on a simulated PC, makes the files it
// works on (test images, packaged tools), and plays the board's side after
// the restart (boot, status, cancel, result). Its own refusals go to standard
// error as one line starting "tolvex-pc: ", with exit status 2.
#include <memory>
#include <vector>

#include <CLI/CLI.hpp>

#include "BootCommand.h"
#include "InspectCommand.h"
#include "MakeImageCommand.h"
#include "NvramCommand.h"
#include "PackCommand.h"
#include "RequestCommands.h"
#include "RunCommand.h"
#include "programs/SubcommandMain.h"

int main(int argc, char** argv) {
    CLI::App app{"Runs the Tolvex tool on a simulated PC and prepares its files.", "tolvex-pc"};
    std::vector<std::unique_ptr<programs::Command>> commands;
    commands.push_back(std::make_unique<tolvexpc::RunCommand>());
    commands.push_back(std::make_unique<tolvexpc::MakeImageCommand>());
    commands.push_back(std::make_unique<tolvexpc::PackCommand>());
    commands.push_back(std::make_unique<tolvexpc::NvramCommand>());
    commands.push_back(std::make_unique<tolvexpc::InspectCommand>());
    commands.push_back(std::make_unique<tolvexpc::BootCommand>());
    commands.push_back(std::make_unique<request::StatusCommand>(std::make_unique<tolvexpc::SimBoardAccess>()));
    commands.push_back(std::make_unique<request::CancelCommand>(std::make_unique<tolvexpc::SimBoardAccess>()));
    commands.push_back(std::make_unique<request::ResultCommand>(std::make_unique<tolvexpc::SimBoardAccess>()));
    return programs::RunSubcommands(app, "tolvex-pc", commands, argc, argv);
}
