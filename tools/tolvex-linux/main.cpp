// tolvex-linux: runs the Tolvex tool on this PC under Linux, tells (probe)
// what the tool would see here, captures this PC as a board file, and after
// the restart tells whether an update is pending (status), withdraws it
// (cancel) or tells whether it took (result). Its own refusals go to standard error as one
// line starting "tolvex-linux: ", with exit status 2.
#include <memory>
#include <vector>

#include <CLI/CLI.hpp>

#include "CaptureCommand.h"
#include "ProbeCommand.h"
#include "RequestCommands.h"
#include "RunCommand.h"
#include "programs/SubcommandMain.h"

int main(int argc, char** argv) {
    CLI::App app{"Runs the Tolvex tool on this PC under Linux and tells what it would see here.", "tolvex-linux"};
    std::vector<std::unique_ptr<programs::Command>> commands;
    commands.push_back(std::make_unique<tolvexlinux::RunCommand>());
    commands.push_back(std::make_unique<tolvexlinux::ProbeCommand>());
    commands.push_back(std::make_unique<tolvexlinux::CaptureCommand>());
    commands.push_back(std::make_unique<request::StatusCommand>(std::make_unique<tolvexlinux::ThisPcAccess>()));
    commands.push_back(std::make_unique<request::CancelCommand>(std::make_unique<tolvexlinux::ThisPcAccess>()));
    commands.push_back(std::make_unique<request::ResultCommand>(std::make_unique<tolvexlinux::ThisPcAccess>()));
    return programs::RunSubcommands(app, "tolvex-linux", commands, argc, argv);
}
