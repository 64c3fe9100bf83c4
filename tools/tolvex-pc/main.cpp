// tolvex-pc: runs the Tolvex tool on a simulated PC and makes the files it
// works on (test images, packaged tools). Its own refusals go to standard
// error as one line starting "tolvex-pc: ", with exit status 2.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CommandError.h"
#include "InspectCommand.h"
#include "MakeImageCommand.h"
#include "NvramCommand.h"
#include "PackCommand.h"
#include "RunCommand.h"

namespace {

constexpr int RefusalStatus = 2;

int Refuse(std::string message) {
    for (char& c : message) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!message.empty() && message.back() == ' ') message.pop_back();
    std::cerr << "tolvex-pc: " << message << '\n';
    return RefusalStatus;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Runs the Tolvex tool on a simulated PC and prepares its files.", "tolvex-pc"};
    app.require_subcommand(1);
    std::vector<std::unique_ptr<tolvexpc::Command>> commands;
    commands.push_back(std::make_unique<tolvexpc::RunCommand>());
    commands.push_back(std::make_unique<tolvexpc::MakeImageCommand>());
    commands.push_back(std::make_unique<tolvexpc::PackCommand>());
    commands.push_back(std::make_unique<tolvexpc::NvramCommand>());
    commands.push_back(std::make_unique<tolvexpc::InspectCommand>());
    std::vector<CLI::App*> subcommands;
    for (auto& command : commands) subcommands.push_back(command->Declare(app));

    if (argc > 1 && argv[1][0] != '-') {
        bool known = false;
        for (CLI::App* sub : subcommands) known |= sub->check_name(argv[1]);
        if (!known) return Refuse("unknown subcommand '" + std::string(argv[1]) + "'");
    }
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
    } catch (const tolvexpc::CommandError& error) {
        return Refuse(error.what());
    } catch (const std::exception& error) {
        return Refuse(error.what());
    }
    return Refuse("no subcommand given");
}
