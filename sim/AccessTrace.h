#pragma once
// The optional access trace: every port access, every physical access
// above 1 MiB made by the program and every SMI, in order.
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/Machine.h"

namespace sim {

enum class AccessKind { PortIn, PortOut, MemoryRead, MemoryWrite, Smi };

struct AccessRecord {
    AccessKind kind = AccessKind::PortIn;
    uint8_t width = 8;        // bits: 8, 16 or 32 (0 for an SMI)
    uint32_t address = 0;     // port number or physical address
    uint32_t value = 0;       // the value read or written
    platform::SmiRegisters registers;  // for an SMI
};

class AccessTrace {
public:
    bool enabled = false;
    std::vector<AccessRecord> records;

    void Add(const AccessRecord& record) {
        if (enabled) records.push_back(record);
    }
    // One line per record, e.g. "OUT32 0CF8 80000000", "RD8 000F8000 24",
    // "SMI 00B2 EAX=000000EF EBX=... ESI=... EDX=...".
    void Write(std::ostream& out) const;
};

void WriteRecord(std::ostream& out, const AccessRecord& record);

} // namespace sim
