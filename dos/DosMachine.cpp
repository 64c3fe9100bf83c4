#include "dos/DosMachine.h"

#include <cstdio>

#include "dos/Termination.h"

extern "C" volatile uint8_t MsrPending;

namespace dos {

namespace {

constexpr uint32_t InterruptEnable = 1u << 9;
constexpr uint32_t IdentificationFlag = 1u << 21;

uint32_t Flags() {
    uint32_t flags;
    asm volatile("pushfl\n\tpopl %0" : "=r"(flags));
    return flags;
}

// A 486 without CPUID cannot toggle the identification flag.
bool HasCpuid() {
    const uint32_t before = Flags();
    asm volatile("pushl %0\n\tpopfl" : : "r"(before ^ IdentificationFlag) : "cc");
    const uint32_t after = Flags();
    asm volatile("pushl %0\n\tpopfl" : : "r"(before) : "cc");
    return ((before ^ after) & IdentificationFlag) != 0;
}

[[noreturn]] void MsrFault(const char* instruction, uint32_t index) {
    MsrPending = 0;
    char text[80];
    std::snprintf(text, sizeof text, "general-protection fault: %s of unimplemented register %08lXh", instruction,
                  static_cast<unsigned long>(index));
    MachineStopped(text);
}

} // namespace

bool DosMachine::InterruptFlag() { return (Flags() & InterruptEnable) != 0; }

void DosMachine::SetInterruptFlag(bool enabled) {
    if (enabled) {
        asm volatile("sti" ::: "memory");
    } else {
        asm volatile("cli" ::: "memory");
    }
}

void DosMachine::LoadGdt(const uint8_t image[6]) { asm volatile("lgdtl (%0)" : : "r"(image) : "memory"); }

uint32_t DosMachine::ReadCr0() {
    uint32_t value;
    asm volatile("movl %%cr0, %0" : "=r"(value));
    return value;
}

// The jump after the write empties the prefetch queue, as the switch into
// and out of protected mode asks.
void DosMachine::WriteCr0(uint32_t value) { asm volatile("movl %0, %%cr0\n\tjmp 1f\n1:" : : "r"(value) : "memory"); }

uint16_t DosMachine::Fs() {
    uint16_t selector;
    asm volatile("movw %%fs, %0" : "=r"(selector));
    return selector;
}

void DosMachine::LoadFs(uint16_t selector) { asm volatile("movw %0, %%fs" : : "r"(selector) : "memory"); }

uint8_t DosMachine::ReadFs8(uint32_t offset) {
    uint8_t value;
    asm volatile("movb %%fs:(%1), %0" : "=q"(value) : "r"(offset) : "memory");
    return value;
}

uint16_t DosMachine::ReadFs16(uint32_t offset) {
    uint16_t value;
    asm volatile("movw %%fs:(%1), %0" : "=r"(value) : "r"(offset) : "memory");
    return value;
}

uint32_t DosMachine::ReadFs32(uint32_t offset) {
    uint32_t value;
    asm volatile("movl %%fs:(%1), %0" : "=r"(value) : "r"(offset) : "memory");
    return value;
}

void DosMachine::WriteFs8(uint32_t offset, uint8_t value) {
    asm volatile("movb %0, %%fs:(%1)" : : "q"(value), "r"(offset) : "memory");
}

void DosMachine::WriteFs16(uint32_t offset, uint16_t value) {
    asm volatile("movw %0, %%fs:(%1)" : : "r"(value), "r"(offset) : "memory");
}

void DosMachine::WriteFs32(uint32_t offset, uint32_t value) {
    asm volatile("movl %0, %%fs:(%1)" : : "r"(value), "r"(offset) : "memory");
}

void DosMachine::ReadFsBlock(uint32_t offset, uint8_t* bytes, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) bytes[k] = ReadFs8(offset + k);
}

uint64_t DosMachine::ReadMsr(uint32_t index) {
    uint32_t low = 0;
    uint32_t high = 0;
    MsrPending = 1;
    asm volatile("rdmsr" : "+a"(low), "+d"(high) : "c"(index) : "memory");
    if (MsrPending == 2) MsrFault("RDMSR", index);
    MsrPending = 0;
    return (static_cast<uint64_t>(high) << 32) | low;
}

void DosMachine::WriteMsr(uint32_t index, uint64_t value) {
    MsrPending = 1;
    asm volatile("wrmsr"
                 :
                 : "a"(static_cast<uint32_t>(value)), "d"(static_cast<uint32_t>(value >> 32)), "c"(index)
                 : "memory");
    if (MsrPending == 2) MsrFault("WRMSR", index);
    MsrPending = 0;
}

platform::CpuidResult DosMachine::Cpuid(uint32_t leaf, uint32_t subleaf) {
    platform::CpuidResult r;
    if (!HasCpuid()) return r;
    asm volatile("cpuid" : "=a"(r.eax), "=b"(r.ebx), "=c"(r.ecx), "=d"(r.edx) : "a"(leaf), "c"(subleaf));
    return r;
}

void DosMachine::OutWithRegisters(const platform::SmiRegisters& registers) {
    asm volatile("outb %%al, %%dx"
                 :
                 : "a"(registers.eax), "b"(registers.ebx), "S"(registers.esi), "d"(registers.edx)
                 : "memory");
}

} // namespace dos
