#pragma once
// tolvex-linux capture -o DIR: this PC as a board file and memory images,
// read as probe reads (nothing written to the machine).
#include <string>

#include "programs/Command.h"

namespace tolvexlinux {

class CaptureCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    std::string folder_;
};

} // namespace tolvexlinux
