#pragma once
// tolvex-linux capture -o DIR: this PC as a board file and memory images,
// read as probe reads (nothing written to the machine).
#include <string>

#include "tolvex-pc/Command.h"

namespace tolvexlinux {

class CaptureCommand : public tolvexpc::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    std::string folder_;
};

} // namespace tolvexlinux
