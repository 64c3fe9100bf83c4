#pragma once
// tolvex-pc pack: appends an update package to the tool's program file.
#include <string>

#include "programs/Command.h"

namespace tolvexpc {

class PackCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    std::string program_;
    std::string image_;
    std::string output_;
    bool allowUnchecked_ = false;
};

} // namespace tolvexpc
