#pragma once
// tolvex-pc boot: the simulated board's next boot, its firmware's update
// step included (sim/firmware/UpdateAtBoot.h): it tells on standard output,
// and in --report as JSON, whether it booted on its current firmware,
// flashed the staged image, or refused the request and why.
#include <string>

#include "SimBoardView.h"
#include "programs/Command.h"

namespace tolvexpc {

class BootCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    BoardOptions board_;
    std::string report_;
};

} // namespace tolvexpc
