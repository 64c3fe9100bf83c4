#pragma once
// Where a run will stage its update and how big the staging file will be,
// worked out from the program's path and the tool's switches as the tool
// does it: the package is the program's own file, or the first "/ROM:"
// value (taken relative to the program's folder unless it holds a drive
// colon); "DOSROM" is written in the package's folder, the package byte for
// byte, or a named image with its 24-byte record and 32-byte trailer.
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/CopyProgress.h"
#include "host/dos/DosPaths.h"

namespace host {

struct StagingPlan {
    bool namedImage = false;
    std::string packageDos;
    char packageDrive = 'C';
    std::optional<std::string> packageHost; // none when its drive or folder is missing
    std::string stagingDos;                 // e.g. C:\TOOLS\DOSROM
    std::optional<std::string> stagingHost;
    // None when the package is not a readable regular file: the tool stops
    // before the copy.
    std::optional<uint64_t> stagingBytes;
};

constexpr uint64_t kNamedImageFraming = 24 + 32;

StagingPlan PlanStaging(const DosConfig& config, const std::vector<std::string>& switches);

// The staging copy's progress line on `terminal` when `isTerminal` and the
// package is there to be copied; else none.
std::shared_ptr<CopyProgress> StagingProgress(const DosConfig& config, const std::vector<std::string>& switches,
                                              std::ostream& terminal, bool isTerminal);

// The drive letter of a DOS path: its own, else the current drive.
char DriveOf(const std::string& dosPath, char currentDrive);

} // namespace host
