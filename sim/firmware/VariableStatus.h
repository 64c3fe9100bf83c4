#pragma once
// Status codes the variable handler writes into bits 8-15 of Status: the low
// byte of the matching UEFI error code.
#include <cstdint>

namespace sim::variable_status {

constexpr uint8_t kSuccess = 0x00;
constexpr uint8_t kInvalidParameter = 0x02; // bad address, name, size, attributes or function
constexpr uint8_t kBufferTooSmall = 0x05;   // DataSize then holds the size needed
constexpr uint8_t kDeviceError = 0x07;      // the flash (the NVRAM folder) could not be written
constexpr uint8_t kOutOfResources = 0x09;   // the store is full, or the NVRAM folder's disk
constexpr uint8_t kNotFound = 0x0E;         // no such variable (get or delete)

} // namespace sim::variable_status
