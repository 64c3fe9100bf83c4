#pragma once
// Whether what a run would leave is already in place: DOSROM byte for byte
// what the tool would write (the package itself, or a named image in its
// record and trailer), and the flash request variable holding the bytes the
// tool would set for it. Worked out from the program's path, the switches
// and the files, without running the tool.
#include <cstdint>
#include <string>
#include <vector>

#include "host/dos/DosPaths.h"
#include "host/dos/StagingPlan.h"
#include "host/staged/BoardView.h"

namespace tolvexlinux {

struct StagedState {
    host::StagingPlan plan;
    bool fileInPlace = false;
    bool requestInPlace = false;
    std::string file;    // what was found of DOSROM, e.g. "the package byte for byte"
    std::string request; // what was found of the request, e.g. "absent"

    bool InPlace() const { return fileInPlace && requestInPlace; }
};

// The flash request's data the tool would set for this run; empty when the
// package or its Place_Offset record cannot be read (the tool would stop
// before the copy).
std::vector<uint8_t> ExpectedFlashRequest(const host::DosConfig& dos, const std::vector<std::string>& switches);

StagedState FindStagedState(const host::DosConfig& dos, const std::vector<std::string>& switches,
                            staged::BoardView& board);

} // namespace tolvexlinux
