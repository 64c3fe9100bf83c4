#pragma once
// The PCI functions of the board, addressed by bus, device and function.
// Absent functions read all ones and ignore writes.
#include <cstdint>
#include <map>
#include <memory>

#include "sim/Board.h"
#include "sim/devices/PciFunction.h"

namespace sim {

class PciBus {
public:
    explicit PciBus(const Board& board);

    PciFunction* Find(uint8_t bus, uint8_t device, uint8_t function) const;
    // One access of `bytes` at `reg` (0-FFFh); an access that crosses a
    // dword is made byte by byte.
    uint32_t Read(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, unsigned bytes) const;
    void Write(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, unsigned bytes, uint32_t value) const;

private:
    static uint32_t Key(uint8_t bus, uint8_t device, uint8_t function) {
        return (static_cast<uint32_t>(bus) << 8) | ((device & 0x1Fu) << 3) | (function & 7u);
    }
    std::map<uint32_t, std::unique_ptr<PciFunction>> functions_;
};

} // namespace sim
