#pragma once
// tolvex-pc inspect: what a package, staging file or image holds: its
// first Place_Offset record, its PackageTrailer and every "$CN1368$" block.
#include <string>

#include "programs/Command.h"

namespace tolvexpc {

class InspectCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    std::string file_;
};

} // namespace tolvexpc
