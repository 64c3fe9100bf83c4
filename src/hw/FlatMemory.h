#pragma once
// Flat real mode: the A20 gate opened and FS given a 4 GiB limit once, so
// that every later physical access can load FS with 0 and use the physical
// address as a 32-bit offset. Holds no data; the peek and poke primitives
// behind the physical memory operations live here.
#include <cstdint>

class FlatMemory {
public:
    // Opens the A20 gate, then sets up flat addressing.
    FlatMemory();

    // One write of 02h to port 92h: A20 on, every other bit (fast reset
    // included) written as 0. Nothing checks that the gate opened.
    void EnableA20();

    // Loads a three-descriptor table, switches to protected mode just long
    // enough to load FS with the 4 GiB data descriptor, and returns to real
    // mode with FS 0 and the limit kept. False when no low-memory block for
    // the table could be had; nothing is changed then.
    bool EnableFlatAddressing();

    // One access of the given width at the physical address, FS saved and
    // restored around it; the interrupt flag is left alone.
    uint8_t Peek8(uint32_t address);
    uint16_t Peek16(uint32_t address);
    uint32_t Peek32(uint32_t address);
    // `count` byte reads from the address on, in ascending order, with FS
    // saved and restored around the whole block.
    void PeekBlock(uint32_t address, uint8_t* buffer, uint32_t count);
    void Poke8(uint32_t address, uint8_t value);
    void Poke16(uint32_t address, uint16_t value);
    void Poke32(uint32_t address, uint32_t value);
};
