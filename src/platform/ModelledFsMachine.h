#pragma once
// A Machine whose FS-relative memory accesses a backend models in software:
// the accesses of every width reach one read and one write that take the
// width in bytes (1, 2 or 4; values little-endian).
#include <cstdint>

#include "platform/Machine.h"

namespace platform {

class ModelledFsMachine : public Machine {
public:
    uint8_t ReadFs8(uint32_t offset) final { return static_cast<uint8_t>(FsRead(offset, 1)); }
    uint16_t ReadFs16(uint32_t offset) final { return static_cast<uint16_t>(FsRead(offset, 2)); }
    uint32_t ReadFs32(uint32_t offset) final { return FsRead(offset, 4); }
    void WriteFs8(uint32_t offset, uint8_t value) final { FsWrite(offset, 1, value); }
    void WriteFs16(uint32_t offset, uint16_t value) final { FsWrite(offset, 2, value); }
    void WriteFs32(uint32_t offset, uint32_t value) final { FsWrite(offset, 4, value); }

protected:
    virtual uint32_t FsRead(uint32_t offset, unsigned bytes) = 0;
    virtual void FsWrite(uint32_t offset, unsigned bytes, uint32_t value) = 0;
};

} // namespace platform
