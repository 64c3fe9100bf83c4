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
    uint8_t width = 8;                // bits: 8, 16 or 32 (0 for an SMI)
    uint32_t address = 0;             // port number or physical address
    uint32_t value = 0;               // the value read or written
    platform::SmiRegisters registers; // for an SMI
};

// One line per record, e.g. "OUT32 0CF8 80000000", "RD8 0010FFEF 24",
// "SMI 00B2 EAX=000000EF EBX=... ESI=... EDX=...".
void WriteRecord(std::ostream& out, const AccessRecord& record);

// Records are kept in `records`, or, when `stream` is set (e.g. the file of
// --trace), written there as they happen and not kept.
class AccessTrace {
public:
    bool enabled = false;
    std::ostream* stream = nullptr;
    std::vector<AccessRecord> records;

    void Add(const AccessRecord& record) {
        if (!enabled) return;
        if (stream != nullptr) {
            WriteRecord(*stream, record);
        } else {
            records.push_back(record);
        }
    }
    // The kept records, one line each.
    void Write(std::ostream& out) const;
};

} // namespace sim
