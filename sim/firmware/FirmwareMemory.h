#pragma once
// Physical memory as the firmware reaches it: checked byte runs. A run that
// is not entirely backed by memory is refused as a whole and nothing of it is
// read or written.
#include <cstdint>

namespace sim {

class FirmwareMemory {
public:
    virtual ~FirmwareMemory() = default;
    virtual bool Read(uint32_t address, uint8_t* bytes, uint32_t count) = 0;
    virtual bool Write(uint32_t address, const uint8_t* bytes, uint32_t count) = 0;
};

} // namespace sim
