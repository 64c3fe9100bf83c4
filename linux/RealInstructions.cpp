/*
 * Performs the privileged x86 instructions for the Linux backend: raising the I/O privilege level,
 * an OUT to a port with all six general registers passed in and read back, and CPUID for a leaf
 * and subleaf. Other architectures get stubs that refuse or do nothing.
 */
#include <cerrno>

#include <sys/syscall.h>
#include <unistd.h>

#include "linux/Instructions.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define TOLVEX_X86 1
#endif

namespace linuxpc {

#ifdef TOLVEX_X86

// Returns 0 on success, otherwise the errno of the failed call.
int RealInstructions::Iopl(int level) { return syscall(SYS_iopl, level) == 0 ? 0 : errno; }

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

// Without x86 the privilege level cannot be raised, so StageRun refuses the run with "iopl(3): "
// and this error before any port is touched.
int RealInstructions::Iopl(int) { return ENOSYS; }
void RealInstructions::OutWithRegisters(SmiCall&) {}
platform::CpuidResult RealInstructions::Cpuid(uint32_t, uint32_t) { return {}; }

#endif

} // namespace linuxpc
