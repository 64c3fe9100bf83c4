#pragma once
// The functions a configuration walk visits on buses 0 to a last one: every
// device whose function 0 answers, and on a multi-function device (bit 7 of
// function 0's header type) all eight functions, absent ones (reading all
// ones) among them.
#include <cstdint>

class HardwareAccess;

class PciWalk {
public:
    static constexpr uint16_t HeaderType = 0x0E;

    // True when a header type byte marks a multi-function device.
    static bool MultiFunction(uint8_t headerType) { return (headerType & 0x80) != 0; }

    PciWalk(HardwareAccess& hw, uint8_t lastBus) : hw_(hw), lastBus_(lastBus) {}

    // Moves to the next function to visit; false when the walk is through.
    bool Next();
    uint8_t Bus() const { return static_cast<uint8_t>(bus_); }
    uint8_t Device() const { return device_; }
    uint8_t Function() const { return function_; }
    // Bus x 256 + device x 8 + function.
    uint16_t Packed() const;

private:
    // Moves to the next device whose function 0 answers; false past the last bus.
    bool NextDevice();

    HardwareAccess& hw_;
    uint16_t lastBus_;
    uint16_t bus_ = 0;
    uint8_t device_ = 0;
    uint8_t function_ = 0;
    uint8_t functions_ = 0; // of the current device; 0 before the first
    bool started_ = false;
};
