#pragma once
// Puts a board's firmware on a simulated PC: the ACPI tables, the board's raw
// memory images and the information blocks in memory, and the SMI variable
// handler, serving the given NVRAM store, on the SMI command port.
#include <optional>
#include <string>
#include <vector>

#include "sim/Pc.h"
#include "sim/firmware/NvramStore.h"
#include "sim/firmware/SmiVariableHandler.h"

namespace toolrun {

class BoardFirmware {
public:
    // The store must outlive this object. Throws SetupError when something
    // of the board does not fit the machine's memory.
    BoardFirmware(sim::Pc& pc, sim::NvramStore& store);
    BoardFirmware(const BoardFirmware&) = delete;
    BoardFirmware& operator=(const BoardFirmware&) = delete;

    // The variables the firmware set, in order.
    const std::vector<sim::SetRecord>& Sets() const { return handler_.Sets(); }

private:
    sim::SmiVariableHandler handler_;
};

} // namespace toolrun
