/*
 * Treats the dword at reg_ as an index and command register and the following dword as data. Write
 * carries out the access at once and restarts the busy count. Reads that reach the byte holding
 * bit 31 use up that count before the done bit is reported.
 */
#include "sim/devices/IndexedPairFunction.h"

namespace sim {

IndexedPairFunction::IndexedPairFunction(const PciFunctionConfig& config, const IndexedPairConfig& pair)
    : PciFunction(config), reg_(pair.reg & 0xFFCu), busyReads_(pair.busyReads), neverDone_(pair.neverDone),
      values_(pair.registers) {}

uint32_t IndexedPairFunction::Indexed(uint32_t index) const {
    auto it = values_.find(index);
    return it == values_.end() ? 0 : it->second;
}

uint32_t IndexedPairFunction::Read(uint16_t reg, unsigned bytes) {
    if ((reg & 0xFFCu) != reg_) return PciFunction::Read(reg, bytes);
    uint32_t value = Get(reg_, 4) & ~kDone;
    // A read counts toward the busy count only if it covers byte reg_+3, so a one-byte read at
    // reg_ leaves the count unchanged.
    bool touchesFlag = reg + bytes > reg_ + 3u;
    if (touchesFlag) {
        if (busyLeft_ > 0) {
            --busyLeft_;
        } else if (!neverDone_) {
            done_ = true;
        }
    }
    if (done_) value |= kDone;
    // The dword is shifted so the requested byte offset lands at bit 0, then masked to the access
    // size.
    value >>= 8 * (reg - reg_);
    return bytes >= 4 ? value : value & ((1u << (8 * bytes)) - 1);
}

void IndexedPairFunction::Write(uint16_t reg, unsigned bytes, uint32_t value) {
    PciFunction::Write(reg, bytes, value);
    if ((reg & 0xFFCu) != reg_) return;
    uint32_t command = Get(reg_, 4);
    // The done bit and the write bit are removed, and the remaining bits are the index.
    uint32_t index = command & ~(kDone | kWrite);
    if ((command & kWrite) != 0) {
        values_[index] = Get(static_cast<uint16_t>(reg_ + 4), 4);
    } else {
        Put(static_cast<uint16_t>(reg_ + 4), 4, Indexed(index));
    }
    done_ = false;
    busyLeft_ = busyReads_;
}

} // namespace sim
