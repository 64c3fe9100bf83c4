#pragma once
// The processor state the program touches: CR0, the descriptor table
// register, the interrupt flag, the FS segment (selector, base and the
// cached limit), the model-specific registers and the CPUID leaves.
// Faults end the run (RunEnd of kind Fault).
#include <cstdint>
#include <map>
#include <string>

#include "platform/FlatModel.h"
#include "platform/Machine.h"
#include "sim/Board.h"
#include "sim/PhysicalMemory.h"

namespace sim {

class Processor {
public:
    Processor(const Board& board, PhysicalMemory& memory);

    uint32_t Cr0() const { return flat_.Cr0(); }
    bool ProtectedMode() const { return flat_.ProtectedMode(); }
    // Entering protected mode with interrupts enabled (or enabling them
    // there) faults: the real-mode interrupt table is no protected-mode one.
    // Setting PG faults as well: there are no page tables.
    void WriteCr0(uint32_t value);
    bool InterruptFlag() const { return flat_.InterruptFlag(); }
    void SetInterruptFlag(bool enabled);

    void LoadGdt(const uint8_t image[6]) { flat_.LoadGdt(image); }
    void LoadGdt(uint16_t limit, uint32_t base) { flat_.LoadGdt(limit, base); }
    uint16_t GdtLimit() const { return flat_.GdtLimit(); }
    uint32_t GdtBase() const { return flat_.GdtBase(); }

    // MOV FS. Protected mode: the descriptor is read from the loaded table in
    // simulated memory and decoded; a selector beyond the table, a system or
    // execute-only descriptor, one with a DPL below the selector's RPL or a
    // not-present one faults; the null selector loads an unusable segment.
    // Real mode: base = selector x 16, the cached limit stays.
    void LoadFs(uint16_t selector);
    const platform::SegmentRegister& Fs() const { return flat_.Fs(); }
    // The linear address of an access of `bytes` at FS:offset; faults when
    // the access lies outside the segment or writes a read-only one.
    uint32_t FsLinear(uint32_t offset, unsigned bytes, bool write) const;
    // True when reads of `count` bytes from FS:offset on all lie inside an
    // ordinary (not expand-down) usable FS segment.
    bool FsHolds(uint32_t offset, uint32_t count) const { return flat_.HoldsBlock(offset, count); }

    uint64_t ReadMsr(uint32_t index) const;
    void WriteMsr(uint32_t index, uint64_t value);
    bool HasMsr(uint32_t index) const { return msrs_.count(index) != 0; }
    // The value of an implemented register, 0 when it is not implemented.
    uint64_t MsrOrZero(uint32_t index) const;
    platform::CpuidResult Cpuid(uint32_t leaf) const;

private:
    PhysicalMemory& memory_;
    platform::FlatModel flat_;
    std::map<uint32_t, uint64_t> msrs_;
    std::map<uint32_t, platform::CpuidResult> cpuid_;
};

} // namespace sim
