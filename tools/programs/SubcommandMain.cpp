/*
 * Drives a host program made of subcommands: each Command declares its subcommand, the parser
 * runs, and the parsed subcommand's Execute gives the exit status. Each Declare result is kept at
 * the same index as its command, which is how the parsed one is matched back. Parser errors and
 * thrown exceptions end as one message line with status 2, except help and a RunEnd.
 */
#include "SubcommandMain.h"

#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "host/RunEnd.h"
#include "host/ShownText.h"

namespace programs {

namespace {

constexpr int RefusalStatus = 2;

// Trailing line feeds and spaces are cut so the message stays one line: "bad value\n " becomes
// "bad value".
int Refuse(const char* program, std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    std::cerr << host::MessageLine(program, message);
    return RefusalStatus;
}

} // namespace

int RunSubcommands(CLI::App& app, const char* program, std::vector<std::unique_ptr<Command>>& commands, int argc,
                   char** argv) {
    app.require_subcommand(1);
    std::vector<CLI::App*> subcommands;
    for (auto& command : commands) subcommands.push_back(command->Declare(app));

    // A first word that is not an option must name a subcommand; an unknown one is refused here,
    // with this program's own message.
    if (argc > 1 && argv[1][0] != '-') {
        bool known = false;
        for (CLI::App* sub : subcommands) known |= sub->check_name(argv[1]);
        if (!known) return Refuse(program, "unknown subcommand '" + std::string(argv[1]) + "'");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // Help requests go to the parser's own exit, which prints the help and gives its status.
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        // The parser's own text may run over lines; the values in it are escaped.
        std::string text = error.what();
        for (char& c : text) {
            if (c == '\n') c = ' ';
        }
        return Refuse(program, text);
    }

    try {
        for (size_t i = 0; i < commands.size(); ++i) {
            // Only the first parsed subcommand is run.
            if (subcommands[i]->parsed()) return commands[i]->Execute();
        }
    } catch (const std::exception& error) {
        return Refuse(program, error.what());
    } catch (const host::RunEnd& end) {
        // A signal stopped a subcommand that writes files (host/Interrupts.h).
        std::cerr << host::MessageLine(program, end.text);
        // A RunEnd keeps its own status rather than the refusal status.
        return end.status;
    }
    // Reached only when no subcommand was parsed.
    return Refuse(program, "no subcommand given");
}

} // namespace programs
