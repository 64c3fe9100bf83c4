#pragma once
// tolvex-pc nvram: lists the variables of an NVRAM folder (efivarfs layout)
// and decodes the flash request variable.
#include <string>

#include "programs/Command.h"

namespace tolvexpc {

class NvramCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    std::string folder_;
    std::string name_;
};

} // namespace tolvexpc
