#pragma once
// One run of the tool on a simulated PC built from a board: the drives
// mapped, the NVRAM folder (when one is named) locked for the run and
// loaded, the board running the firmware it last flashed there, the tool's
// entry called with argument 0 set to the program's DOS path. Each variable the firmware sets or deletes reaches the
// folder before the firmware answers, so nothing is left to write when the run ends.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/CopyProgress.h"
#include "host/HostConsole.h"
#include "sim/AccessTrace.h"
#include "sim/Board.h"
#include "sim/Run.h"
#include "sim/firmware/SmiVariableHandler.h"

namespace toolrun {

// The run could not be set up; the text says why.
class SetupError : public std::runtime_error {
public:
    explicit SetupError(const std::string& message) : std::runtime_error(message) {}
};

// The warm-boot flag the tool writes before its own restart.
constexpr uint16_t kWarmBootFlag = 0x1234;

struct RunSetup {
    sim::Board board;
    std::map<char, std::string> drives; // 'C' -> host folder
    std::string programPath;            // DOS path, argument 0
    std::vector<std::string> switches;  // arguments 1...
    // None: the board's variables, kept in memory. A folder that does not
    // exist is created holding the board's non-volatile variables.
    std::optional<std::filesystem::path> nvramFolder;
    // How long to wait for another run's lock on the NVRAM folder.
    std::chrono::milliseconds lockWait{10000};
    // Told once (one line) when the run has to wait for that lock.
    std::function<void(const std::string&)> lockWaiting;
    bool trace = false;
    // The staging copy's progress line, when one is to be shown.
    std::shared_ptr<host::CopyProgress> stagingProgress;
    host::HostConsole console = host::HostConsole::Process();
};

struct RunResult {
    // A restart the tool did not make (no warm-boot flag 1234h) ends as a
    // fault; Ctrl-C or SIGTERM, also while waiting for the lock, as
    // Interrupted.
    sim::Outcome outcome;
    uint16_t warmBootFlag = 0;                // the word at 0040:0072 when the run ended
    std::vector<sim::SetRecord> variablesSet; // successful sets, in order
    std::vector<std::string> nvramSkipped;    // folder files not loaded: "file: why"
    std::vector<std::string> nvramErrors;     // sets or deletes the folder refused: "file: why"
    std::vector<sim::AccessRecord> trace;
    // DOS paths of files the run renamed into place (the staging file) that
    // another program replaced or removed before the run ended.
    std::vector<std::string> replacedFiles;
};

// Throws SetupError.
RunResult RunTool(const RunSetup& setup);

} // namespace toolrun
