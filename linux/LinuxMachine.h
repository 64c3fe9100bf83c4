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
#include "linux/LinuxLowMemory.h"
#include "linux/MsrFile.h"
#include "linux/PhysicalAccess.h"
#include "platform/ModelledFsMachine.h"

namespace linuxpc {

class LinuxMachine : public platform::ModelledFsMachine {
public:
    static constexpr uint16_t kA20Port = 0x92;

    LinuxMachine(Instructions& instructions, PhysicalAccess& physical, LinuxLowMemory& pages, MsrFile& msrs);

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

    uint64_t ReadMsr(uint32_t index) override { return msrs_.Read(index); }
    void WriteMsr(uint32_t index, uint64_t value) override { msrs_.Write(index, value); }
    platform::CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) override { return instructions_.Cpuid(leaf, subleaf); }

    void OutWithRegisters(const platform::SmiRegisters& registers) override;

    const FlatModel& Flat() const { return flat_; }

protected:
    uint32_t FsRead(uint32_t offset, unsigned bytes) override;
    void FsWrite(uint32_t offset, unsigned bytes, uint32_t value) override;

private:
    bool ReadLinear(uint32_t address, uint8_t* out, uint32_t count);

    Instructions& instructions_;
    PhysicalAccess& physical_;
    LinuxLowMemory& pages_;
    MsrFile& msrs_;
    FlatModel flat_;
};

} // namespace linuxpc
