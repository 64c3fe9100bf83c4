/*
 * Maps a 256 MiB memory window onto PciBus. Each access splits its offset into bus, device,
 * function and register and passes the width through unchanged, so crossing and out-of-range
 * handling is PciBus's.
 */
#pragma once
// The memory-mapped configuration window: offset bus << 20 | device << 15 |
// function << 12 | register reaches that register of that function.
#include <cstdint>

#include "sim/PhysicalMemory.h"
#include "sim/devices/PciBus.h"

namespace sim {

class PciEcamWindow : public MemoryWindow {
public:
    // 256 buses of 1 MiB each; bits 20-27 of the offset select the bus.
    static constexpr uint32_t kBytes = 256u << 20;

    explicit PciEcamWindow(PciBus& bus) : bus_(bus) {}

    uint32_t Read(uint32_t offset, unsigned bytes) override {
        return bus_.Read(Bus(offset), Device(offset), Function(offset), Register(offset), bytes);
    }
    void Write(uint32_t offset, unsigned bytes, uint32_t value) override {
        bus_.Write(Bus(offset), Device(offset), Function(offset), Register(offset), bytes, value);
    }

private:
    static uint8_t Bus(uint32_t offset) { return static_cast<uint8_t>(offset >> 20); }
    // E.g. offset 11A010h: bus 1, (11A010h >> 15) = 23h masked to device 3, function 2, register
    // 010h.
    static uint8_t Device(uint32_t offset) { return static_cast<uint8_t>((offset >> 15) & 0x1Fu); }
    static uint8_t Function(uint32_t offset) { return static_cast<uint8_t>((offset >> 12) & 7u); }
    static uint16_t Register(uint32_t offset) { return static_cast<uint16_t>(offset & 0xFFFu); }

    PciBus& bus_;
};

} // namespace sim
