#pragma once
// The processor steps of the flat set-up kept in software, for a backend
// that cannot execute them: the descriptor table register, CR0, the
// interrupt flag and FS. Each step answers with the rule it broke, if any,
// as a processor would refuse it; the backend raises the fault in its own
// words. Needs no host library, so that every build can use it.
#include <cstdint>

#include "platform/Segment.h"

namespace platform {

// Reads the bytes at a linear address; false when they cannot be read.
class LinearReader {
public:
    virtual bool ReadLinear(uint32_t address, uint8_t* out, uint32_t count) = 0;

protected:
    ~LinearReader() = default;
};

// A CR0 write or an interrupt flag change, and the rule it would break.
enum class FlatStep {
    Done,
    Paging,                    // CR0.PG set: there are no page tables to turn on
    InterruptsInProtectedMode, // CR0.PE with IF set, or STI with CR0.PE: no protected-mode interrupt table
};

// An access through FS, and why it faults.
enum class FsAccess {
    Inside,
    NullSelector, // FS holds the null selector of a protected-mode load
    Outside,      // beyond the limit, or below it for an expand-down segment
    ReadOnly,     // a write through a segment that is not writable
};

class FlatModel {
public:
    static constexpr uint32_t kProtectionEnable = 1;
    static constexpr uint32_t kPaging = 0x80000000u;

    uint32_t Cr0() const { return cr0_; }
    bool ProtectedMode() const { return (cr0_ & kProtectionEnable) != 0; }
    // The value is kept only when the step is Done.
    FlatStep WriteCr0(uint32_t value);
    bool InterruptFlag() const { return interrupts_; }
    FlatStep SetInterruptFlag(bool enabled);

    // LGDT from a 6-byte image: u16 limit, u32 linear base (little-endian).
    void LoadGdt(const uint8_t image[6]);
    void LoadGdt(uint16_t limit, uint32_t base) {
        gdtLimit_ = limit;
        gdtBase_ = base;
    }
    uint16_t GdtLimit() const { return gdtLimit_; }
    uint32_t GdtBase() const { return gdtBase_; }

    // MOV FS. Protected mode: the descriptor is read from the loaded table
    // through `table` and decoded; `access` gets its access byte (0 when no
    // descriptor was read). FS changes only on Loaded and NullSelector (which
    // loads an unusable segment). Real mode: base = selector x 16, the cached
    // limit stays, and the outcome is Loaded.
    SegmentLoad LoadFs(uint16_t selector, LinearReader& table, uint8_t& access);
    const SegmentRegister& Fs() const { return fs_; }

    // The linear address of an access of `bytes` at FS:offset, set when the
    // access lies Inside.
    FsAccess Access(uint32_t offset, unsigned bytes, bool write, uint32_t& linear) const;
    // True when reads of `count` bytes from FS:offset on all lie inside an
    // ordinary (not expand-down) usable FS segment.
    bool HoldsBlock(uint32_t offset, uint32_t count) const {
        return fs_.usable && !fs_.expandDown && fs_.Holds(offset, count);
    }

private:
    uint32_t cr0_ = 0x00000010; // ET set, as the firmware leaves it
    bool interrupts_ = true;
    uint16_t gdtLimit_ = 0;
    uint32_t gdtBase_ = 0;
    SegmentRegister fs_;
};

} // namespace platform
