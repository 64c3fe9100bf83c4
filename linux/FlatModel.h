#pragma once
// The flat set-up of a DOS program on Linux: a Linux process has no
// real-mode FS, so the steps of the set-up are kept in the shared software
// model, whose descriptor table is read where the program put it (the
// backend's own locked buffers or physical memory), and a step the model
// refuses raises the fault a processor would. The linear address of an FS
// access is the physical address the backend then reads.
#include <cstdint>
#include <functional>

#include "platform/FlatModel.h"

namespace linuxpc {

class FlatModel : private platform::LinearReader {
public:
    // Reads descriptor bytes at a linear address; false when they cannot be read.
    using TableReader = std::function<bool(uint32_t address, uint8_t* out, uint32_t count)>;

    explicit FlatModel(TableReader read) : read_(std::move(read)) {}

    bool InterruptFlag() const { return model_.InterruptFlag(); }
    // STI in protected mode faults: there is no protected-mode interrupt table.
    void SetInterruptFlag(bool enabled);
    void LoadGdt(const uint8_t image[6]) { model_.LoadGdt(image); }
    uint32_t Cr0() const { return model_.Cr0(); }
    // Setting paging faults (there are no page tables to turn on), and so
    // does entering protected mode with interrupts enabled.
    void WriteCr0(uint32_t value);
    uint16_t Fs() const { return model_.Fs().selector; }
    // Protected mode: the descriptor is read from the loaded table and
    // decoded (a selector beyond the table, a system or execute-only code
    // descriptor, one with a DPL below the selector's RPL or a not-present
    // one raises a fault; the null selector makes FS unusable).
    // Real mode: base = selector x 16, the limit stays.
    void LoadFs(uint16_t selector);
    // The linear address of an access of `bytes` at FS:offset; raises a
    // general-protection fault outside the segment or on a read-only write.
    uint32_t FsLinear(uint32_t offset, unsigned bytes, bool write) const;
    uint32_t FsLimit() const { return model_.Fs().limit; }

private:
    bool ReadLinear(uint32_t address, uint8_t* out, uint32_t count) override { return read_(address, out, count); }

    TableReader read_;
    platform::FlatModel model_;
};

} // namespace linuxpc
