/*
 * Drives an index/data register pair in the configuration space of bus 0, device 18h, function 2.
 * The index goes to register reg and the data sits at reg + 4. Bit 31 of reg reports completion
 * and is polled up to 100000 times.
 */
#include "hw/HardwareAccess.h"

namespace {

constexpr uint8_t PairBus = 0;
constexpr uint8_t PairDevice = 0x18;
constexpr uint8_t PairFunction = 2;
constexpr uint32_t DoneFlag = 0x80000000u;
constexpr uint32_t WriteRequest = 0x40000000u;
// Polls of the done flag before giving up (each a few microseconds).
constexpr uint32_t DonePollLimit = 100000;

bool WaitDone(HardwareAccess& hw, uint16_t reg) {
    for (uint32_t polls = 0; polls < DonePollLimit; ++polls)
        if ((hw.PciRead32(PairBus, PairDevice, PairFunction, reg) & DoneFlag) != 0) return true;
    return false;
}

} // namespace

uint32_t HardwareAccess::PciIndexedRead(uint16_t reg, uint32_t index) {
    PciWrite32(PairBus, PairDevice, PairFunction, reg, index);
    if (!WaitDone(*this, reg)) return 0xFFFFFFFFu;
    return PciRead32(PairBus, PairDevice, PairFunction, static_cast<uint16_t>(reg + 4));
}

// The data is placed at reg + 4 before the index, with bit 30 set, is written; the result only
// tells whether the done flag appeared.
bool HardwareAccess::PciIndexedWrite(uint16_t reg, uint32_t index, uint32_t data) {
    PciWrite32(PairBus, PairDevice, PairFunction, static_cast<uint16_t>(reg + 4), data);
    PciWrite32(PairBus, PairDevice, PairFunction, reg, index | WriteRequest);
    return WaitDone(*this, reg);
}
