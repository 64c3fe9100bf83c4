#pragma once
// The platform Machine on Linux: ports through the instruction interface
// (a write to port 92h is dropped: A20 is always open under Linux, and bit 0
// of that port resets the machine), the flat set-up as a software model,
// FS-relative accesses to the backend's own locked buffers or to physical
// memory, MSRs through /dev/cpu/0/msr, CPUID, and the SMI port write with
// its registers.
#include <cstdint>

#include "linux/FlatModel.h"
#include "linux/Instructions.h"
#include "linux/LockedPages.h"
#include "linux/MsrFile.h"
#include "linux/PhysicalAccess.h"
#include "platform/Machine.h"

namespace linuxpc {

class LinuxMachine : public platform::Machine {
public:
    static constexpr uint16_t kA20Port = 0x92;

    LinuxMachine(Instructions& instructions, PhysicalAccess& physical, LockedPages& pages, MsrFile& msrs);

    uint8_t In8(uint16_t port) override { return instructions_.In8(port); }
    uint16_t In16(uint16_t port) override { return instructions_.In16(port); }
    uint32_t In32(uint16_t port) override { return instructions_.In32(port); }
    void Out8(uint16_t port, uint8_t value) override;
    void Out16(uint16_t port, uint16_t value) override { instructions_.Out16(port, value); }
    void Out32(uint16_t port, uint32_t value) override { instructions_.Out32(port, value); }

    bool InterruptFlag() override { return flat_.InterruptFlag(); }
    void SetInterruptFlag(bool enabled) override { flat_.SetInterruptFlag(enabled); }
    void LoadGdt(const uint8_t image[6]) override { flat_.LoadGdt(image); }
    uint32_t ReadCr0() override { return flat_.Cr0(); }
    void WriteCr0(uint32_t value) override { flat_.WriteCr0(value); }
    uint16_t Fs() override { return flat_.Fs(); }
    void LoadFs(uint16_t selector) override { flat_.LoadFs(selector); }

    uint8_t ReadFs8(uint32_t offset) override { return static_cast<uint8_t>(FsRead(offset, 1)); }
    uint16_t ReadFs16(uint32_t offset) override { return static_cast<uint16_t>(FsRead(offset, 2)); }
    uint32_t ReadFs32(uint32_t offset) override { return FsRead(offset, 4); }
    void WriteFs8(uint32_t offset, uint8_t value) override { FsWrite(offset, 1, value); }
    void WriteFs16(uint32_t offset, uint16_t value) override { FsWrite(offset, 2, value); }
    void WriteFs32(uint32_t offset, uint32_t value) override { FsWrite(offset, 4, value); }

    uint64_t ReadMsr(uint32_t index) override { return msrs_.Read(index); }
    void WriteMsr(uint32_t index, uint64_t value) override { msrs_.Write(index, value); }
    platform::CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) override { return instructions_.Cpuid(leaf, subleaf); }

    void OutWithRegisters(const platform::SmiRegisters& registers) override;

    const FlatModel& Flat() const { return flat_; }

private:
    uint32_t FsRead(uint32_t offset, unsigned bytes);
    void FsWrite(uint32_t offset, unsigned bytes, uint32_t value);
    bool ReadLinear(uint32_t address, uint8_t* out, uint32_t count);

    Instructions& instructions_;
    PhysicalAccess& physical_;
    LockedPages& pages_;
    MsrFile& msrs_;
    FlatModel flat_;
};

} // namespace linuxpc
