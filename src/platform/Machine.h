#pragma once
// What the processor and the mainboard give the program: I/O ports, the
// FS-relative physical memory accesses of flat real mode and the processor
// steps that set that mode up, model-specific registers, CPUID, and the port
// write that raises a software SMI with the registers its handler reads.
#include <cstdint>

namespace platform {

// The exit status of a run that a processor fault ended, on every backend.
constexpr int FaultStatus = 3;

// Registers loaded before the OUT instruction that raises a software SMI:
// AL goes to port DX; the handler reads EAX, EBX, ESI and EDX.
struct SmiRegisters {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t esi = 0;
    uint32_t edx = 0;
};

struct CpuidResult {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

class Machine {
public:
    virtual ~Machine() = default;

    virtual uint8_t In8(uint16_t port) = 0;
    virtual uint16_t In16(uint16_t port) = 0;
    virtual uint32_t In32(uint16_t port) = 0;
    virtual void Out8(uint16_t port, uint8_t value) = 0;
    virtual void Out16(uint16_t port, uint16_t value) = 0;
    virtual void Out32(uint16_t port, uint32_t value) = 0;

    // Processor steps of the flat set-up.
    virtual bool InterruptFlag() = 0;
    virtual void SetInterruptFlag(bool enabled) = 0;
    // LGDT from a 6-byte image: u16 limit, u32 linear base (little-endian).
    virtual void LoadGdt(const uint8_t image[6]) = 0;
    virtual uint32_t ReadCr0() = 0;
    virtual void WriteCr0(uint32_t value) = 0;
    // MOV FS: in protected mode the descriptor is read from the loaded table;
    // in real mode the base becomes selector x 16 and the cached limit stays.
    virtual uint16_t Fs() = 0;
    virtual void LoadFs(uint16_t selector) = 0;

    // One access of the given width at FS:offset with 32-bit address size.
    virtual uint8_t ReadFs8(uint32_t offset) = 0;
    virtual uint16_t ReadFs16(uint32_t offset) = 0;
    virtual uint32_t ReadFs32(uint32_t offset) = 0;
    virtual void WriteFs8(uint32_t offset, uint8_t value) = 0;
    virtual void WriteFs16(uint32_t offset, uint16_t value) = 0;
    virtual void WriteFs32(uint32_t offset, uint32_t value) = 0;
    // `count` 8-bit reads at FS:offset, FS:offset + 1, ... in ascending
    // order. A machine that can give a span of memory in one step does so.
    virtual void ReadFsBlock(uint32_t offset, uint8_t* bytes, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k) bytes[k] = ReadFs8(offset + k);
    }

    // RDMSR / WRMSR. An unimplemented register raises a general-protection
    // fault, which ends the run (the call does not return then).
    virtual uint64_t ReadMsr(uint32_t index) = 0;
    virtual void WriteMsr(uint32_t index, uint64_t value) = 0;
    virtual CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) = 0;

    // OUT DX, AL with EAX, EBX, ESI and EDX as given: a software SMI when DX
    // is the SMI command port. Returns once the handler has finished.
    virtual void OutWithRegisters(const SmiRegisters& registers) = 0;
};

} // namespace platform
