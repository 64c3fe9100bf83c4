#pragma once
// The ACPI tables a board's firmware leaves in memory: an RSDP in the ROM
// area, and an RSDT (an XSDT too for revision 2), a FACP naming the SMI
// command port, a FACS, a DSDT with the sleep-state packages and optional
// SSDTs in one block of memory.
#include <cstdint>
#include <vector>

#include "sim/firmware/FirmwareConfig.h"

namespace sim {

struct AcpiLayout {
    std::vector<MemoryImage> images; // every structure, in the order listed below
    uint32_t rsdp = 0;
    uint32_t rsdt = 0;
    uint32_t xsdt = 0; // 0 without one
    uint32_t facp = 0; // these three are 0 without a FACP
    uint32_t facs = 0;
    uint32_t dsdt = 0;
    std::vector<uint32_t> ssdts;
};

// Lays the tables out from tablesAddress upwards (rounded up to 64 bytes, as
// the FACS needs); the RSDP goes to config.rsdpAddress.
AcpiLayout BuildAcpiTables(const AcpiConfig& config, uint32_t tablesAddress);

} // namespace sim
