#pragma once
// The CMOS RAM and real-time clock: 128 registers behind 70h (index, bit 7
// the NMI mask) and 71h (data), and an optional upper bank of registers
// 80h-FFh behind 72h/73h or 74h/75h (the index's bit 7 is ignored there).
// Once a second of machine time the clock updates: status register A
// (0Ah) bit 7, update in progress, is set for the 244 us before and the
// 1984 us of the update, then the time registers advance by one second.
// A board may hold the flag set forever.
#include <array>
#include <cstdint>

#include "sim/Board.h"
#include "sim/PortBus.h"
#include "sim/Timebase.h"

namespace sim {

class Cmos : public PortDevice {
public:
    static constexpr uint64_t kSecond = 1000000;
    static constexpr uint64_t kUpdateWindow = 244 + 1984; // flag set before each second's end
    static constexpr uint8_t StatusA = 0x0A;
    static constexpr uint8_t kUpdateInProgress = 0x80;

    Cmos(const CmosConfig& config, const Timebase& time);

    // The ports this device answers.
    void ClaimPorts(PortBus& bus);

    bool In(uint16_t port, unsigned bytes, uint32_t& value) override;
    bool Out(uint16_t port, unsigned bytes, uint32_t value) override;

    bool UpdateInProgress() const;
    // A register as the data port would show it (00h-FFh; 80h-FFh is the
    // upper bank), for tests.
    uint8_t Register(uint8_t index);
    void SetRegister(uint8_t index, uint8_t value);

private:
    void CatchUp(); // applies the updates that machine time has passed
    uint8_t ReadStandard(uint8_t index);
    void WriteStandard(uint8_t index, uint8_t value);

    const Timebase& time_;
    uint16_t upperPort_;
    bool stuck_;
    std::array<uint8_t, 128> standard_{};
    std::array<uint8_t, 128> upper_{};
    uint8_t index_ = 0;
    uint8_t upperIndex_ = 0;
    uint64_t updatedSeconds_ = 0; // whole seconds of machine time already applied
};

} // namespace sim
