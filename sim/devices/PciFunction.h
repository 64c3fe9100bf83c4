#pragma once
// One PCI function with a 4 KiB configuration space: vendor and device ID,
// class code, revision and header type from the board, further bytes as the
// board gives them. Everything is writable except the IDs, the class code
// and revision, and the header type.
#include <array>
#include <cstdint>

#include "sim/Board.h"

namespace sim {

class PciFunction {
public:
    static constexpr unsigned kSpaceBytes = 4096;

    explicit PciFunction(const PciFunctionConfig& config);
    virtual ~PciFunction() = default;

    // One access of `bytes` at `reg`; the bytes lie within one dword.
    virtual uint32_t Read(uint16_t reg, unsigned bytes);
    virtual void Write(uint16_t reg, unsigned bytes, uint32_t value);

protected:
    uint32_t Get(uint16_t reg, unsigned bytes) const;
    void Put(uint16_t reg, unsigned bytes, uint32_t value); // honours read-only bytes

private:
    static bool ReadOnly(uint16_t reg) { return reg < 4 || (reg >= 8 && reg < 0x0C) || reg == 0x0E; }
    std::array<uint8_t, kSpaceBytes> space_{};
};

} // namespace sim
