#pragma once
// What a board's firmware holds: the information block in the ROM, the ACPI
// tables it leaves in memory, its SMI variable handler, the NVRAM it starts
// with and raw memory images.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/Guid.h"

namespace sim {

struct InfoBlockConfig {
    std::string model; // ModelName, up to 32 characters
    char phase = 'P';  // PhaseCode
    uint8_t major = 1;
    uint8_t minor = 0;
    char revision = '0'; // Revison character
    uint16_t year = 2026;
    uint8_t month = 1;
    uint8_t day = 1;
    std::string tag; // up to 5 characters
    uint8_t minMajor = 1;
    uint8_t minMinor = 0;
    uint32_t address = 0xF8000; // in E0000h-FFFFFh
    bool badChecksum = false;
    // 64 bytes put in the ROM as they are (the block of an image the board
    // has flashed); empty: the block is built from the fields above.
    std::vector<uint8_t> bytes;
};

struct AcpiConfig {
    uint16_t smiCommandPort = 0xB2;
    uint8_t rsdpRevision = 0;              // 0 or 2 (2 adds an XSDT)
    uint32_t rsdpAddress = 0xF6A20;        // 16-byte boundary in E0000h-FFFFFh
    std::optional<uint32_t> tablesAddress; // none: the top 64 KiB of RAM
    bool facp = true;                      // false: the RSDT lists no FACP, FACS or DSDT
    uint8_t ssdtCount = 0;
    std::string oemId = "DEMO"; // up to 6 characters
};

struct SmiConfig {
    std::optional<uint16_t> port;   // defaults to the ACPI SMI command port
    bool handler = true;            // false: nothing answers the SMI
    std::vector<uint8_t> setStatus; // answered to the first sets, in order
    std::vector<uint8_t> getStatus; // answered to the first gets, in order
};

struct NvramVariable {
    std::u16string name;
    host::Guid guid{};
    uint32_t attributes = 7;
    std::vector<uint8_t> data;
};

struct NvramConfig {
    uint32_t capacity = 64u << 10;        // bytes of names and data the store holds
    std::vector<NvramVariable> variables; // the store's content when a run names no folder
};

struct MemoryImage {
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
};

struct FirmwareConfig {
    std::vector<InfoBlockConfig> blocks; // empty: no information block
    std::optional<AcpiConfig> acpi;      // none: no ACPI tables
    SmiConfig smi;
    NvramConfig nvram;
    std::vector<MemoryImage> memory;
};

} // namespace sim
