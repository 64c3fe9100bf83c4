/*
 * Serves firmware reads and writes from zero-filled regions added with AddRegion. Every access
 * goes through Locate, which picks the first region that holds the whole run. Read and Write copy
 * only when such a region exists, and otherwise return false with nothing copied. At gives a
 * pointer into that same storage.
 */
#pragma once
// Firmware-visible memory for the tests: a few backed regions, nothing else.
#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/firmware/FirmwareMemory.h"

namespace sim::test {

class TestMemory : public FirmwareMemory {
public:
    void AddRegion(uint32_t base, uint32_t size) { regions_.push_back({base, std::vector<uint8_t>(size, 0)}); }

    bool Read(uint32_t address, uint8_t* bytes, uint32_t count) override {
        uint8_t* at = Locate(address, count);
        if (at == nullptr) return false;
        std::memcpy(bytes, at, count);
        return true;
    }
    bool Write(uint32_t address, const uint8_t* bytes, uint32_t count) override {
        uint8_t* at = Locate(address, count);
        if (at == nullptr) return false;
        std::memcpy(at, bytes, count);
        return true;
    }
    // Direct view for checks; the run must lie in one region.
    uint8_t* At(uint32_t address, uint32_t count) { return Locate(address, count); }

private:
    struct Region {
        uint32_t base;
        std::vector<uint8_t> bytes;
    };
    uint8_t* Locate(uint32_t address, uint32_t count) {
        for (Region& r : regions_) {
            // The sum is taken in 64 bits, so a run near 4 GiB cannot wrap around. A run that ends
            // past its region, or straddles two regions, is refused.
            if (address >= r.base && uint64_t{address} + count <= uint64_t{r.base} + r.bytes.size()) {
                return r.bytes.data() + (address - r.base);
            }
        }
        return nullptr;
    }
    std::vector<Region> regions_;
};

} // namespace sim::test
