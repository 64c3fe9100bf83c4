#pragma once
// One run of the tool on a simulated PC built from a board: the drives
// mapped, the NVRAM loaded from its folder (when one is named), the tool's
// entry called with argument 0 set to the program's DOS path, and the NVRAM
// written back when the machine exits or restarts.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/AccessTrace.h"
#include "sim/Board.h"
#include "host/HostConsole.h"
#include "sim/Runner.h"
#include "sim/firmware/SmiVariableHandler.h"

namespace toolrun {

// The run could not be set up or its NVRAM not kept; the text says why.
class SetupError : public std::runtime_error {
public:
    explicit SetupError(const std::string& message) : std::runtime_error(message) {}
};

struct RunSetup {
    sim::Board board;
    std::map<char, std::string> drives;               // 'C' -> host folder
    std::string programPath;                          // DOS path, argument 0
    std::vector<std::string> switches;                // arguments 1...
    std::optional<std::filesystem::path> nvramFolder; // none: the board's variables, kept in memory
    bool trace = false;
    host::HostConsole console = host::HostConsole::Process();
};

struct RunResult {
    sim::Outcome outcome;
    uint16_t warmBootFlag = 0;                  // the word at 0040:0072 when the run ended
    std::vector<sim::SetRecord> variablesSet;   // successful sets, in order
    std::vector<sim::AccessRecord> trace;
};

// Throws SetupError.
RunResult RunTool(const RunSetup& setup);

// The host's answer for the run: the tool's exit status, 0 after a restart.
int HostStatus(const sim::Outcome& outcome);

} // namespace toolrun
