#pragma once
// One subcommand of a host program (tolvex-pc, tolvex-linux): it declares
// its options on the parser and carries itself out once they are parsed;
// its result is the exit status. Refusals are thrown as CommandError.
namespace CLI {
class App;
}

namespace programs {

class Command {
public:
    virtual ~Command() = default;
    virtual CLI::App* Declare(CLI::App& app) = 0;
    virtual int Execute() = 0;
};

} // namespace programs
