#include "linux/Instructions.h"

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>

#include "platform/PortInstructions.h"
#define TOLVEX_X86 1
#endif

namespace linuxpc {

#ifdef TOLVEX_X86

int RealInstructions::Iopl(int level) { return syscall(SYS_iopl, level) == 0 ? 0 : errno; }

uint8_t RealInstructions::In8(uint16_t port) { return platform::InstructionIn8(port); }
uint16_t RealInstructions::In16(uint16_t port) { return platform::InstructionIn16(port); }
uint32_t RealInstructions::In32(uint16_t port) { return platform::InstructionIn32(port); }
void RealInstructions::Out8(uint16_t port, uint8_t value) { platform::InstructionOut8(port, value); }
void RealInstructions::Out16(uint16_t port, uint16_t value) { platform::InstructionOut16(port, value); }
void RealInstructions::Out32(uint16_t port, uint32_t value) { platform::InstructionOut32(port, value); }

void RealInstructions::OutWithRegisters(SmiCall& r) {
    // The handler reads (and may change) the general registers and memory.
    asm volatile("outb %%al, %%dx"
                 : "+a"(r.eax), "+b"(r.ebx), "+c"(r.ecx), "+d"(r.edx), "+S"(r.esi), "+D"(r.edi)
                 :
                 : "memory");
}

platform::CpuidResult RealInstructions::Cpuid(uint32_t leaf, uint32_t subleaf) {
    platform::CpuidResult result;
    __cpuid_count(leaf, subleaf, result.eax, result.ebx, result.ecx, result.edx);
    return result;
}

#else

int RealInstructions::Iopl(int) { return ENOSYS; }
uint8_t RealInstructions::In8(uint16_t) { return 0xFF; }
uint16_t RealInstructions::In16(uint16_t) { return 0xFFFF; }
uint32_t RealInstructions::In32(uint16_t) { return 0xFFFFFFFF; }
void RealInstructions::Out8(uint16_t, uint8_t) {}
void RealInstructions::Out16(uint16_t, uint16_t) {}
void RealInstructions::Out32(uint16_t, uint32_t) {}
void RealInstructions::OutWithRegisters(SmiCall&) {}
platform::CpuidResult RealInstructions::Cpuid(uint32_t, uint32_t) { return {}; }

#endif

} // namespace linuxpc
