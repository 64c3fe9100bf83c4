#pragma once
// The main of a host program made of subcommands: declares them, parses the
// command line, runs the one given and turns every refusal into one line on
// standard error, "PROGRAM: ...", with exit status 2.
#include <memory>
#include <vector>

#include "programs/Command.h"

namespace CLI {
class App;
}

namespace programs {

int RunSubcommands(CLI::App& app, const char* program, std::vector<std::unique_ptr<Command>>& commands, int argc,
                   char** argv);

} // namespace programs
