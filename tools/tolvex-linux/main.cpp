// tolvex-linux: runs the Tolvex tool on this PC under Linux, and tells (probe)
// what the tool would see here, or captures this PC as a board file. Its own refusals go to standard error as one
// line starting "tolvex-linux: ", with exit status 2.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CaptureCommand.h"
#include "ProbeCommand.h"
#include "RunCommand.h"
#include "tolvex-pc/CommandError.h"

namespace {

constexpr int RefusalStatus = 2;

int Refuse(std::string message) {
    for (char& c : message) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!message.empty() && message.back() == ' ') message.pop_back();
    std::cerr << "tolvex-linux: " << message << '\n';
    return RefusalStatus;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Runs the Tolvex tool on this PC under Linux and tells what it would see here.", "tolvex-linux"};
    app.require_subcommand(1);
    std::vector<std::unique_ptr<tolvexpc::Command>> commands;
    commands.push_back(std::make_unique<tolvexlinux::RunCommand>());
    commands.push_back(std::make_unique<tolvexlinux::ProbeCommand>());
    commands.push_back(std::make_unique<tolvexlinux::CaptureCommand>());
    std::vector<CLI::App*> subcommands;
    for (auto& command : commands) subcommands.push_back(command->Declare(app));

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        return Refuse(error.what());
    }

    try {
        for (size_t i = 0; i < commands.size(); ++i) {
            if (subcommands[i]->parsed()) return commands[i]->Execute();
        }
    } catch (const std::exception& error) {
        return Refuse(error.what());
    }
    return Refuse("no subcommand given");
}
