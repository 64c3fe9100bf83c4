#pragma once
// The processor instructions the backend executes: IOPL, port input and
// output, the port write that raises a software SMI, and CPUID. Everything
// that touches the machine's ports goes through this one interface, so tests
// put a recording fake in its place; the real one (RealInstructions) runs
// only on the PC the tool is meant for.
#include <cstdint>

#include "platform/Machine.h"
#include "platform/PortInstructions.h"

namespace linuxpc {

// The registers of the SMI port write, in and out: loaded before OUT DX, AL
// and read back after it (what the firmware left in them).
struct SmiCall {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
    uint32_t esi = 0;
    uint32_t edi = 0;
};

class Instructions {
public:
    virtual ~Instructions() = default;
    // 0, or the errno of the refusal.
    virtual int Iopl(int level) = 0;
    virtual uint8_t In8(uint16_t port) = 0;
    virtual uint16_t In16(uint16_t port) = 0;
    virtual uint32_t In32(uint16_t port) = 0;
    virtual void Out8(uint16_t port, uint8_t value) = 0;
    virtual void Out16(uint16_t port, uint16_t value) = 0;
    virtual void Out32(uint16_t port, uint32_t value) = 0;
    // OUT DX, AL with all six registers loaded; they hold the firmware's values after.
    virtual void OutWithRegisters(SmiCall& registers) = 0;
    virtual platform::CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) = 0;
};

// The instructions themselves (x86 only; elsewhere IOPL is refused).
class RealInstructions : public platform::InstructionPorts<Instructions> {
public:
    int Iopl(int level) override;
    void OutWithRegisters(SmiCall& registers) override;
    platform::CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) override;
};

} // namespace linuxpc
