/*
 * Decides protected-mode loads of a data-segment register in the processor's check order and fills
 * its cached descriptor part. LocateDescriptor turns a selector into a table offset. The caller
 * reads the 8 bytes there and passes them to LoadDescriptor. LoadNullSelector and LoadRealMode
 * cover the other loads, and Holds checks an access against what a load cached.
 */
#include "platform/Segment.h"

namespace platform {

namespace {
constexpr uint8_t kPresent = 0x80;
constexpr uint8_t kCodeOrData = 0x10;
constexpr uint8_t kCode = 0x08;
constexpr uint8_t kConforming = 0x04;  // code segments
constexpr uint8_t kExpandDown = 0x04;  // data segments
constexpr uint8_t kReadable = 0x02;    // code segments
constexpr uint8_t kWritable = 0x02;    // data segments
constexpr uint8_t kGranularity = 0x80; // byte 6
constexpr uint8_t kBig = 0x40;         // byte 6
} // namespace

bool SegmentRegister::Holds(uint32_t offset, uint32_t bytes) const {
    // Summed in 64 bits, so offset FFFFFFFFh with 2 bytes gives last 100000000h and fails rather
    // than wrapping to 0.
    const uint64_t last = uint64_t{offset} + bytes - 1;
    if (!expandDown) return bytes > 0 && last <= limit;
    const uint64_t top = big ? 0xFFFFFFFFull : 0xFFFFull;
    // With limit 0FFFh and B clear, offsets 1000h to FFFFh are inside; offset 0FFFh itself is not.
    return bytes > 0 && offset > limit && last <= top;
}

SegmentLoad LocateDescriptor(uint16_t selector, uint16_t tableLimit, uint32_t& offset) {
    // The RPL bits are masked off, so selectors 0 to 3 are all null.
    if ((selector & 0xFFFCu) == 0) return SegmentLoad::NullSelector;
    if ((selector & 4u) != 0) return SegmentLoad::LocalTable;
    offset = selector & 0xFFF8u;
    // Selector 18h gives offset 18h and last byte 1Fh; a table limit of 17h holds only the
    // descriptors at 0, 8 and 10h.
    if (offset + 7u > tableLimit) return SegmentLoad::BeyondTable;
    return SegmentLoad::Loaded;
}

SegmentLoad LoadDescriptor(SegmentRegister& reg, uint16_t selector, const uint8_t descriptor[8]) {
    const uint8_t access = descriptor[5];
    const bool code = (access & kCode) != 0;
    if ((access & kCodeOrData) == 0 || (code && (access & kReadable) == 0)) return SegmentLoad::NotReadable;
    const unsigned rpl = selector & 3u;
    const unsigned dpl = (access >> 5) & 3u;
    const bool conforming = code && (access & kConforming) != 0;
    if (!conforming && rpl > dpl) return SegmentLoad::Privilege;
    if ((access & kPresent) == 0) return SegmentLoad::NotPresent;
    uint32_t limit = descriptor[0] | (descriptor[1] << 8) | ((descriptor[6] & 0x0Fu) << 16);
    // A 20-bit limit of FFFFFh becomes FFFFFFFFh with G set.
    if ((descriptor[6] & kGranularity) != 0) limit = (limit << 12) | 0xFFFu;
    reg.selector = selector;
    reg.base = descriptor[2] | (descriptor[3] << 8) | (descriptor[4] << 16) | (uint32_t{descriptor[7]} << 24);
    reg.limit = limit;
    reg.writable = !code && (access & kWritable) != 0;
    reg.expandDown = !code && (access & kExpandDown) != 0;
    reg.big = (descriptor[6] & kBig) != 0;
    reg.usable = true;
    return SegmentLoad::Loaded;
}

void LoadNullSelector(SegmentRegister& reg, uint16_t selector) {
    reg.selector = selector;
    reg.base = 0;
    reg.limit = 0;
    reg.usable = false;
}

void LoadRealMode(SegmentRegister& reg, uint16_t selector) {
    reg.selector = selector;
    // Selector 1234h gives base 12340h.
    reg.base = uint32_t{selector} << 4;
    reg.usable = true;
}

} // namespace platform
