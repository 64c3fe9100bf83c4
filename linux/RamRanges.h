#pragma once
// The machine's RAM as the kernel lists it: the top-level "System RAM"
// entries of /proc/iomem.
#include <cstdint>
#include <istream>
#include <vector>

namespace linuxpc {

struct Range {
    uint64_t first = 0;
    uint64_t last = 0; // inclusive
};

class RamRanges {
public:
    static RamRanges Parse(std::istream& iomem);
    bool Contains(uint64_t address) const;
    const std::vector<Range>& All() const { return ranges_; }

private:
    std::vector<Range> ranges_;
};

} // namespace linuxpc
