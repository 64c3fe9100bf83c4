#pragma once
// tolvex-linux probe: what the tool would see on this PC, as text or JSON,
// with what a run would meet (its checks, the mounted FAT file systems).
// Reads only: no memory, MSR or variable is written and no SMI raised; the
// only port writes select registers (CF8h, 70h, 72h, 74h) and the index
// found there is put back. Under kernel lockdown it lists the checks and
// refuses, as the ports and /dev/mem are closed.
#include <string>
#include <vector>

#include "programs/Command.h"

namespace tolvexlinux {

class ProbeCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    bool json_ = false;
    std::vector<std::string> drives_;
};

} // namespace tolvexlinux
