#pragma once
// The x86 port instructions themselves (IN and OUT of 8, 16 and 32 bits),
// for the backends that execute them rather than model them. Include only
// where the code is built for an x86 processor.
#include <cstdint>

namespace platform {

inline uint8_t InstructionIn8(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

inline uint16_t InstructionIn16(uint16_t port) {
    uint16_t value;
    asm volatile("inw %w1, %w0" : "=a"(value) : "Nd"(port));
    return value;
}

inline uint32_t InstructionIn32(uint16_t port) {
    uint32_t value;
    asm volatile("inl %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

inline void InstructionOut8(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }
inline void InstructionOut16(uint16_t port, uint16_t value) { asm volatile("outw %w0, %w1" : : "a"(value), "Nd"(port)); }
inline void InstructionOut32(uint16_t port, uint32_t value) { asm volatile("outl %0, %w1" : : "a"(value), "Nd"(port)); }

} // namespace platform
