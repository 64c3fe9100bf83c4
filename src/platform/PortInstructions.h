#pragma once
// The port operations of an interface (In8 to Out32, as platform::Machine
// and the Linux backend's instruction interface declare them) given by the
// x86 instructions IN and OUT themselves, for the backends that execute
// them rather than model them. Built for another processor, there are no
// ports: reads give all ones and writes go nowhere.
#include <cstdint>

namespace platform {

template <class Interface>
class InstructionPorts : public Interface {
public:
#if defined(__x86_64__) || defined(__i386__)
    uint8_t In8(uint16_t port) override {
        uint8_t value;
        asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
        return value;
    }
    uint16_t In16(uint16_t port) override {
        uint16_t value;
        asm volatile("inw %w1, %w0" : "=a"(value) : "Nd"(port));
        return value;
    }
    uint32_t In32(uint16_t port) override {
        uint32_t value;
        asm volatile("inl %w1, %0" : "=a"(value) : "Nd"(port));
        return value;
    }
    void Out8(uint16_t port, uint8_t value) override { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }
    void Out16(uint16_t port, uint16_t value) override { asm volatile("outw %w0, %w1" : : "a"(value), "Nd"(port)); }
    void Out32(uint16_t port, uint32_t value) override { asm volatile("outl %0, %w1" : : "a"(value), "Nd"(port)); }
#else
    uint8_t In8(uint16_t) override { return 0xFF; }
    uint16_t In16(uint16_t) override { return 0xFFFF; }
    uint32_t In32(uint16_t) override { return 0xFFFFFFFFu; }
    void Out8(uint16_t, uint8_t) override {}
    void Out16(uint16_t, uint16_t) override {}
    void Out32(uint16_t, uint32_t) override {}
#endif
};

} // namespace platform
