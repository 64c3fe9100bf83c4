#pragma once
// The function at bus 0, device 18h, function 2 with its indexed register
// pair: writing the index register (bit 30 set for a write) starts an
// access of the indexed register; the index register reads with bit 31
// (done) clear for the board's number of reads, then with it set. A read
// access leaves the indexed value in the data register; a write access
// stores the data register's value.
#include <cstdint>
#include <map>

#include "sim/devices/PciFunction.h"

namespace sim {

class IndexedPairFunction : public PciFunction {
public:
    static constexpr uint32_t kDone = 0x80000000u;
    static constexpr uint32_t kWrite = 0x40000000u;

    IndexedPairFunction(const PciFunctionConfig& config, const IndexedPairConfig& pair);

    uint32_t Read(uint16_t reg, unsigned bytes) override;
    void Write(uint16_t reg, unsigned bytes, uint32_t value) override;

    // The indexed registers, for tests.
    uint32_t Indexed(uint32_t index) const;

private:
    uint16_t reg_;
    uint32_t busyReads_;
    bool neverDone_;
    uint32_t busyLeft_ = 0;
    bool done_ = true;
    std::map<uint32_t, uint32_t> values_;
};

} // namespace sim
