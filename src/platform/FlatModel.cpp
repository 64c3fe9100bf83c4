/*
 * Applies the flat set-up steps to the model's state. Each step is checked against the rules named
 * in FlatModel.h before any state changes, so a refused step leaves CR0, the interrupt flag and FS
 * as they were.
 */
#include "platform/FlatModel.h"

namespace platform {

FlatStep FlatModel::WriteCr0(uint32_t value) {
    // Paging is refused first, even when PE is also set while interrupts are on.
    if ((value & kPaging) != 0) return FlatStep::Paging;
    if ((value & kProtectionEnable) != 0 && interrupts_) return FlatStep::InterruptsInProtectedMode;
    cr0_ = value;
    return FlatStep::Done;
}

FlatStep FlatModel::SetInterruptFlag(bool enabled) {
    if (enabled && ProtectedMode()) return FlatStep::InterruptsInProtectedMode;
    interrupts_ = enabled;
    return FlatStep::Done;
}

void FlatModel::LoadGdt(const uint8_t image[6]) {
    // Bytes 0-1 give the limit and bytes 2-5 the base, little-endian. image[5] is widened to
    // uint32_t first, so that the shift by 24 is not done in int.
    LoadGdt(static_cast<uint16_t>(image[0] | (image[1] << 8)),
            image[2] | (image[3] << 8) | (image[4] << 16) | (uint32_t{image[5]} << 24));
}

SegmentLoad FlatModel::LoadFs(uint16_t selector, LinearReader& table, uint8_t& access) {
    access = 0;
    if (!ProtectedMode()) {
        LoadRealMode(fs_, selector);
        return SegmentLoad::Loaded;
    }
    uint32_t offset = 0;
    SegmentLoad outcome = LocateDescriptor(selector, gdtLimit_, offset);
    if (outcome == SegmentLoad::NullSelector) LoadNullSelector(fs_, selector);
    if (outcome != SegmentLoad::Loaded) return outcome;
    uint8_t descriptor[8] = {};
    // A failed read leaves FS unchanged and access at 0.
    if (!table.ReadLinear(gdtBase_ + offset, descriptor, 8)) return SegmentLoad::Unreadable;
    access = descriptor[5];
    return LoadDescriptor(fs_, selector, descriptor);
}

FsAccess FlatModel::Access(uint32_t offset, unsigned bytes, bool write, uint32_t& linear) const {
    if (!fs_.usable) return FsAccess::NullSelector;
    if (!fs_.Holds(offset, bytes)) return FsAccess::Outside;
    if (write && !fs_.writable) return FsAccess::ReadOnly;
    linear = fs_.base + offset;
    return FsAccess::Inside;
}

} // namespace platform
