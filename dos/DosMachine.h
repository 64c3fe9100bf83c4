#pragma once
// The processor and the mainboard as the program meets them under DOS: every
// operation is the instruction itself (IN/OUT, LGDT, MOV CR0, MOV FS, FS
// accesses with 32-bit offsets, RDMSR/WRMSR, CPUID, the OUT that raises a
// software SMI). An MSR the processor lacks raises a general-protection
// fault, which ends the run with one line and status 3.
#include "platform/Machine.h"
#include "platform/PortInstructions.h"

namespace dos {

class DosMachine : public platform::InstructionPorts<platform::Machine> {
public:
    bool InterruptFlag() override;
    void SetInterruptFlag(bool enabled) override;
    void LoadGdt(const uint8_t image[6]) override;
    uint32_t ReadCr0() override;
    void WriteCr0(uint32_t value) override;
    uint16_t Fs() override;
    void LoadFs(uint16_t selector) override;

    uint8_t ReadFs8(uint32_t offset) override;
    uint16_t ReadFs16(uint32_t offset) override;
    uint32_t ReadFs32(uint32_t offset) override;
    void WriteFs8(uint32_t offset, uint8_t value) override;
    void WriteFs16(uint32_t offset, uint16_t value) override;
    void WriteFs32(uint32_t offset, uint32_t value) override;
    void ReadFsBlock(uint32_t offset, uint8_t* bytes, uint32_t count) override;

    uint64_t ReadMsr(uint32_t index) override;
    void WriteMsr(uint32_t index, uint64_t value) override;
    platform::CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) override;

    void OutWithRegisters(const platform::SmiRegisters& registers) override;
};

} // namespace dos
