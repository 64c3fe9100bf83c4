#include "sim/AccessTrace.h"

#include <cstdio>

namespace sim {

void WriteRecord(std::ostream& out, const AccessRecord& record) {
    char line[128];
    int digits = record.width / 4;
    switch (record.kind) {
    case AccessKind::PortIn:
    case AccessKind::PortOut:
        std::snprintf(line, sizeof line, "%s%u %04X %0*X", record.kind == AccessKind::PortIn ? "IN" : "OUT",
                      static_cast<unsigned>(record.width), static_cast<unsigned>(record.address), digits,
                      static_cast<unsigned>(record.value));
        break;
    case AccessKind::MemoryRead:
    case AccessKind::MemoryWrite:
        std::snprintf(line, sizeof line, "%s%u %08X %0*X", record.kind == AccessKind::MemoryRead ? "RD" : "WR",
                      static_cast<unsigned>(record.width), static_cast<unsigned>(record.address), digits,
                      static_cast<unsigned>(record.value));
        break;
    case AccessKind::Smi:
        std::snprintf(line, sizeof line, "SMI %04X EAX=%08X EBX=%08X ESI=%08X EDX=%08X",
                      static_cast<unsigned>(record.address), static_cast<unsigned>(record.registers.eax),
                      static_cast<unsigned>(record.registers.ebx), static_cast<unsigned>(record.registers.esi),
                      static_cast<unsigned>(record.registers.edx));
        break;
    }
    out << line << '\n';
}

void AccessTrace::Write(std::ostream& out) const {
    for (const AccessRecord& record : records) WriteRecord(out, record);
}

} // namespace sim
