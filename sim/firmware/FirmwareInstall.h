#pragma once
// Puts a board's firmware into a simulated PC, in the order the firmware
// leaves it: the ACPI tables, then the board's raw memory images, then the
// information blocks; and attaches the variable handler to the SMI command
// port. Also starts and ends the NVRAM of a run.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimPc.h"
#include "sim/firmware/AcpiTableBuilder.h"
#include "sim/firmware/NvramStore.h"
#include "sim/firmware/SmiVariableHandler.h"

namespace sim {

struct InstalledFirmware {
    std::string error;                           // empty when everything was put in place
    std::shared_ptr<SmiVariableHandler> handler; // none when the board's handler is off
    uint16_t smiPort = 0;                        // where the handler listens
    AcpiLayout acpi;                             // where the tables went (empty without ACPI)
};

// The store must outlive the PC's use of the handler.
InstalledFirmware InstallFirmware(SimPc& pc, NvramStore& store);

// The store a run starts with, bound to the run's folder when it names one
// (then every set and delete reaches the folder before it is answered):
// the folder's variables, or for a folder the run has just created (and
// still empty) the board's, written to it at once. Without a folder: the
// board's variables, in memory. Folder files that hold no variable are
// described in `skipped`. Error text when the folder cannot be read.
std::optional<std::string> StartNvram(const Board& board, const std::optional<std::filesystem::path>& folder,
                                      bool created, std::unique_ptr<NvramStore>& store,
                                      std::vector<std::string>& skipped);

} // namespace sim
