#pragma once
// tolvex-linux run: the checks, then the tool on this PC, with drives
// mapped to mounted folders and the firmware variables through the SMI or
// efivarfs.
#include <string>
#include <vector>

#include "programs/Command.h"

namespace tolvexlinux {

class RunCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    std::vector<std::string> drives_;
    std::string variables_;
    bool ignorePower_ = false;
    bool skipIfStaged_ = false;
    double lockWait_ = 10;
    std::string report_;
    std::string program_;
    std::vector<std::string> switches_;
};

} // namespace tolvexlinux
