#pragma once
// Software interrupts from the program's flat real mode, and the segment
// arithmetic around them: a pointer of the program is an offset from the
// load segment's base, which DOS and the BIOS see as segment:offset.
#include <cstdint>

namespace dos {

struct InterruptRegisters {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
    uint32_t esi = 0;
    uint32_t edi = 0;
    uint16_t ds = 0;
    uint16_t es = 0;
    uint16_t flags = 0; // after the call
    uint16_t unused = 0;
};

constexpr uint16_t CarryFlag = 0x0001;

// INT vector with the registers given; the registers as the handler left
// them. DS and ES of 0 stand for the program's own segment.
InterruptRegisters Interrupt(uint8_t vector, InterruptRegisters registers);

// The load segment (CS = DS = ES = SS) and its linear base.
uint16_t LoadSegment();
inline uint32_t LoadBase() { return static_cast<uint32_t>(LoadSegment()) << 4; }

// The linear address of a pointer of the program, and a pointer to a linear
// address below 1 MiB (reached through the 4 GiB data limits).
inline uint32_t Linear(const void* pointer) {
    return LoadBase() + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// A pointer as segment:offset with the offset below 16, so that a block of
// up to 65520 bytes from it lies in one segment.
struct FarAddress {
    uint16_t segment;
    uint16_t offset;
};
inline FarAddress Far(const void* pointer) {
    const uint32_t linear = Linear(pointer);
    return FarAddress{static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15)};
}

// Bytes and words at segment:offset (the PSP, the environment, the BIOS
// data area), through ES.
uint8_t PeekFar8(uint16_t segment, uint16_t offset);
void PokeFar16(uint16_t segment, uint16_t offset, uint16_t value);

// The PSP segment DOS gave the program.
uint16_t Psp();

} // namespace dos
