#pragma once
// The BIOS services of the simulated PC, working on its data area in RAM:
// the keyboard buffer (head and tail words at 0040:001Ah/001Ch, buffer
// start and end offsets at 0040:0080h/0082h, by default 001Eh-003Eh, 16
// keystrokes of which 15 can be held), the warm-boot word at 0040:0072h and
// the restart jump, which ends the run as a restart.
#include <cstdint>

#include "platform/Bios.h"
#include "sim/PhysicalMemory.h"

namespace sim {

class SimBios : public platform::Bios {
public:
    static constexpr uint32_t kDataArea = 0x400;
    static constexpr uint16_t kHead = 0x1A, kTail = 0x1C, kBufferStart = 0x80, kBufferEnd = 0x82;
    static constexpr uint16_t kWarmBoot = 0x72;

    explicit SimBios(PhysicalMemory& memory);

    uint8_t StoreKeystroke(uint8_t scanCode, uint8_t character) override;
    void SetWarmBootFlag(uint16_t value) override { Poke16(kWarmBoot, value); }
    [[noreturn]] void Restart() override;

    // A word of the data area (offset from 0040:0000).
    uint16_t Peek16(uint16_t offset) const;
    void Poke16(uint16_t offset, uint16_t value);

private:
    PhysicalMemory& memory_;
};

} // namespace sim
