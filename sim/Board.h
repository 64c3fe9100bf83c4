#pragma once
// A board: what the simulated PC is built from. The built-in demo board and
// board files both give one of these.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/firmware/FirmwareConfig.h"

namespace sim {

struct PciFunctionConfig {
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;
    uint16_t vendorId = 0xFFFF;
    uint16_t deviceId = 0xFFFF;
    uint8_t classCode = 0;
    uint8_t subclass = 0;
    uint8_t progIf = 0;
    uint8_t revision = 0;
    bool multiFunction = false;        // header type bit 7 (on function 0)
    std::map<uint16_t, uint8_t> bytes; // further configuration bytes by offset
};

struct CpuidLeaf {
    uint32_t leaf = 0;
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

struct CmosConfig {
    uint16_t upperBankPort = 0x72;        // 0x72, 0x74, or 0 for no upper bank
    bool updateStuck = false;             // register 0Ah bit 7 held set forever
    std::map<uint8_t, uint8_t> registers; // initial register values
};

// The indexed register pair in the configuration space of bus 0, device
// 18h, function 2: register `reg` takes the index (bit 30 asks for a write)
// and shows the done flag in bit 31; register `reg` + 4 carries the data.
struct IndexedPairConfig {
    uint16_t reg = 0x98;
    uint32_t busyReads = 1;                 // reads of `reg` before the done flag shows
    bool neverDone = false;                 // the done flag never comes
    std::map<uint32_t, uint32_t> registers; // initial indexed values (others read 0)
};

struct Board {
    std::string name = "demo";
    uint32_t ramBytes = 64u << 20; // RAM from address 0
    std::vector<PciFunctionConfig> pci;
    uint32_t ecamBase = 0xFFFFFFFFu;   // FFFFFFFFh: no memory-mapped window
    std::map<uint32_t, uint64_t> msrs; // implemented MSRs and their values
    std::vector<CpuidLeaf> cpuid;
    CmosConfig cmos;
    bool colourAdapter = true;
    IndexedPairConfig indexedPair; // used when the board has function 0:18h.2
    FirmwareConfig firmware;
};

} // namespace sim
