#pragma once
// tolvex-pc run: runs the tool on a board with drives mapped to host folders.
#include <string>
#include <vector>

#include "programs/Command.h"

namespace CLI {
class Option;
}

namespace tolvexpc {

class RunCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    std::string board_;
    std::vector<std::string> drives_;
    std::string nvram_;
    CLI::Option* nvramOption_ = nullptr;
    double lockWait_ = 10;
    std::string report_;
    std::string trace_;
    std::string program_;
    std::vector<std::string> switches_;
};

} // namespace tolvexpc
