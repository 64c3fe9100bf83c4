#pragma once
// Firmware variables reached by a path of the operating system instead of
// the software SMI (on Linux: efivarfs, which ends in the firmware's own
// runtime services). When one is installed, VariableServices hands it each
// get and set as the SMI handler would receive them; the answer is the
// status code the handler would write into bits 8-15 of Status.
#include <cstdint>

namespace platform {

class Variables {
public:
    virtual ~Variables() = default;
    // name: UCS-2, 0000h included, nameBytes long. dataSize holds the
    // buffer's size on entry and, on success (code 0), the data's size;
    // attributes receives the variable's attributes then.
    virtual uint8_t Get(const uint8_t* name, uint32_t nameBytes, const uint8_t guid[16], uint32_t& attributes,
                        uint32_t& dataSize, uint8_t* data) = 0;
    // A set with dataSize 0 deletes the variable.
    virtual uint8_t Set(const uint8_t* name, uint32_t nameBytes, const uint8_t guid[16], uint32_t attributes,
                        uint32_t dataSize, const uint8_t* data) = 0;
};

} // namespace platform
