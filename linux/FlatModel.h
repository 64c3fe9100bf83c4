#pragma once
// The flat set-up of a DOS program as a software model: a Linux process has
// no real-mode FS, so the descriptor table load, CR0's protection bit, the
// interrupt flag and FS (selector, base and the limit decoded from the
// descriptor the program loads) are kept here, and every FS-relative access
// is checked against that limit as the processor would check it. The
// resulting linear address is the physical address the backend then reads.
#include <cstdint>
#include <functional>

#include "platform/Segment.h"

namespace linuxpc {

class FlatModel {
public:
    // Reads descriptor bytes at a linear address; false when they cannot be read.
    using ReadLinear = std::function<bool(uint32_t address, uint8_t* out, uint32_t count)>;

    explicit FlatModel(ReadLinear read) : read_(std::move(read)) {}

    bool InterruptFlag() const { return interrupts_; }
    void SetInterruptFlag(bool enabled) { interrupts_ = enabled; }
    void LoadGdt(const uint8_t image[6]);
    uint32_t Cr0() const { return cr0_; }
    // Setting paging raises a fault: there are no page tables to turn on.
    void WriteCr0(uint32_t value);
    uint16_t Fs() const { return fs_.selector; }
    // Protected mode: the descriptor is read from the loaded table and
    // decoded (a selector beyond the table, a system or execute-only code
    // descriptor, one with a DPL below the selector's RPL or a not-present
    // one raises a fault; the null selector makes FS unusable).
    // Real mode: base = selector x 16, the limit stays.
    void LoadFs(uint16_t selector);
    // The linear address of an access of `bytes` at FS:offset; raises a
    // general-protection fault outside the segment or on a read-only write.
    uint32_t FsLinear(uint32_t offset, unsigned bytes, bool write) const;
    uint32_t FsLimit() const { return fs_.limit; }

private:
    ReadLinear read_;
    bool interrupts_ = true;
    uint32_t cr0_ = 0x00000010;
    uint16_t gdtLimit_ = 0;
    uint32_t gdtBase_ = 0;
    platform::SegmentRegister fs_;
};

} // namespace linuxpc
