#pragma once
// What a board's firmware holds: the information block in the ROM, the ACPI
// tables it leaves in memory, its SMI variable handler and raw memory images.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct InfoBlockConfig {
    std::string model;          // ModelName, up to 32 characters
    char phase = 'P';           // PhaseCode
    uint8_t major = 1;
    uint8_t minor = 0;
    char revision = '0';        // Revison character
    uint16_t year = 2026;
    uint8_t month = 1;
    uint8_t day = 1;
    std::string tag;            // up to 5 characters
    uint8_t minMajor = 1;
    uint8_t minMinor = 0;
    uint32_t address = 0xF8000; // in E0000h-FFFFFh
    bool badChecksum = false;
};

struct AcpiConfig {
    uint16_t smiCommandPort = 0xB2;
    uint8_t rsdpRevision = 0;   // 0 or 2
};

struct SmiConfig {
    std::optional<uint16_t> port;     // defaults to the ACPI SMI command port
    bool handler = true;              // false: nothing answers the SMI
    std::vector<uint8_t> setStatus;   // answered to the first sets, in order
};

struct MemoryImage {
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
};

struct FirmwareConfig {
    std::vector<InfoBlockConfig> blocks;   // empty: no information block
    std::optional<AcpiConfig> acpi;        // none: no ACPI tables
    SmiConfig smi;
    std::vector<MemoryImage> memory;
};

} // namespace sim
