#pragma once
// A packed PCI function address: bus x 256 + device x 8 + function.
#include <cstdint>

inline uint8_t BusOf(uint16_t packed) { return static_cast<uint8_t>(packed >> 8); }
inline uint8_t DeviceOf(uint16_t packed) { return static_cast<uint8_t>((packed >> 3) & 0x1F); }
inline uint8_t FunctionOf(uint16_t packed) { return static_cast<uint8_t>(packed & 7); }
inline uint16_t PackFunction(uint8_t bus, uint8_t device, uint8_t function) {
    return static_cast<uint16_t>(bus << 8 | device << 3 | function);
}
