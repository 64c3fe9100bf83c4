#include "hw/HardwareAccess.h"
#include "platform/Platform.h"

namespace {

platform::Machine& M() { return *platform::Current().machine; }

constexpr uint32_t ProcessorConfigMsr = 0xC001001Fu;
constexpr uint32_t Bit46InEdx = 0x00004000u;
constexpr uint32_t Bit50InEdx = 0x00040000u;

} // namespace

// A register the processor does not implement faults; nothing here can
// catch that, so the operations always report true.
bool HardwareAccess::ReadMsr(RegisterBlock& registers) {
    const uint64_t value = M().ReadMsr(registers.ECX);
    registers.EAX = static_cast<uint32_t>(value);
    registers.EDX = static_cast<uint32_t>(value >> 32);
    return true;
}

bool HardwareAccess::WriteMsr(RegisterBlock& registers) {
    M().WriteMsr(registers.ECX, static_cast<uint64_t>(registers.EDX) << 32 | registers.EAX);
    return true;
}

// Only the leaf is taken from the block; the subleaf is 0.
bool HardwareAccess::Cpuid(RegisterBlock& registers) {
    const platform::CpuidResult result = M().Cpuid(registers.EAX, 0);
    registers.EAX = result.eax;
    registers.EBX = result.ebx;
    registers.ECX = result.ecx;
    registers.EDX = result.edx;
    return true;
}

void HardwareAccess::SetProcessorConfigBit46() {
    RegisterBlock registers;
    registers.ECX = ProcessorConfigMsr;
    ReadMsr(registers);
    registers.EDX |= Bit46InEdx;
    WriteMsr(registers);
}

void HardwareAccess::ClearProcessorConfigBit50() {
    RegisterBlock registers;
    registers.ECX = ProcessorConfigMsr;
    ReadMsr(registers);
    registers.EDX &= ~Bit50InEdx;
    WriteMsr(registers);
}
