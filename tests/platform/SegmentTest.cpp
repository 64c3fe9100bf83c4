// Loading a data-segment register from descriptor bytes, checked against
// what a processor does with each kind of descriptor, and the limit check of
// accesses through the loaded register.
#include <gtest/gtest.h>

#include "platform/Segment.h"

namespace {

using platform::SegmentLoad;

// Eight raw descriptor bytes, in the form LoadDescriptor and Make use.
struct Descriptor {
    uint8_t bytes[8];
};

// Base 00123456h with the given limit bits (15:0 and 19:16), access byte and
// flags nibble (G, B, 0, AVL).
Descriptor Make(uint32_t limit, uint8_t access, uint8_t flags) {
    // Bytes 0-1 take limit bits 15:0, bytes 2-4 the base, byte 5 the access byte, and byte 6 the
    // flags' high nibble joined to limit bits 19:16. For example, limit FFFFFh with flags C0h
    // gives FFh FFh ... CFh, and byte 7 (base 31:24) is zero.
    return Descriptor{{static_cast<uint8_t>(limit), static_cast<uint8_t>(limit >> 8), 0x56, 0x34, 0x12, access,
                       static_cast<uint8_t>((flags & 0xF0u) | ((limit >> 16) & 0x0Fu)), 0x00}};
}

// Every case uses the same flat descriptor (limit FFFFFh, G and B set) and changes only the access
// byte and the selector's RPL. The cases also fix the order of the checks: a system descriptor
// fails as NotReadable before presence is looked at, and RPL against DPL fails as Privilege before
// presence too.
TEST(SegmentTest, DescriptorKindsLoadAsAProcessorLoadsThem) {
    struct Case {
        const char* what;
        uint16_t selector;
        uint8_t access;
        SegmentLoad outcome;
        bool writable;
        bool expandDown;
    } cases[] = {
        {"read/write data", 0x10, 0x92, SegmentLoad::Loaded, true, false},
        {"read-only data", 0x10, 0x90, SegmentLoad::Loaded, false, false},
        {"expand-down read/write data", 0x10, 0x96, SegmentLoad::Loaded, true, true},
        {"readable code", 0x10, 0x9A, SegmentLoad::Loaded, false, false},
        {"readable conforming code (C is no expand-down)", 0x10, 0x9E, SegmentLoad::Loaded, false, false},
        {"execute-only code", 0x10, 0x98, SegmentLoad::NotReadable, false, false},
        {"execute-only conforming code", 0x10, 0x9C, SegmentLoad::NotReadable, false, false},
        {"system descriptor (32-bit TSS)", 0x10, 0x89, SegmentLoad::NotReadable, false, false},
        {"system descriptor (LDT)", 0x10, 0x82, SegmentLoad::NotReadable, false, false},
        {"not-present data", 0x10, 0x12, SegmentLoad::NotPresent, false, false},
        {"system check comes before presence", 0x10, 0x02, SegmentLoad::NotReadable, false, false},
        {"RPL 3 on DPL 0 data", 0x13, 0x92, SegmentLoad::Privilege, false, false},
        {"RPL 3 on DPL 3 data", 0x13, 0xF2, SegmentLoad::Loaded, true, false},
        {"RPL 0 on DPL 3 data", 0x10, 0xF2, SegmentLoad::Loaded, true, false},
        {"RPL 3 on DPL 0 readable non-conforming code", 0x13, 0x9A, SegmentLoad::Privilege, false, false},
        {"RPL 3 on DPL 0 readable conforming code", 0x13, 0x9E, SegmentLoad::Loaded, false, false},
        {"privilege check comes before presence", 0x13, 0x12, SegmentLoad::Privilege, false, false},
    };
    for (const Case& c : cases) {
        const Descriptor d = Make(0xFFFFF, c.access, 0xC0);
        platform::SegmentRegister reg;
        // The register is preset to selector 1234h, so a refused load can be shown to leave it
        // untouched.
        reg.selector = 0x1234;
        EXPECT_EQ(platform::LoadDescriptor(reg, c.selector, d.bytes), c.outcome) << c.what;
        if (c.outcome != SegmentLoad::Loaded) {
            EXPECT_EQ(reg.selector, 0x1234) << c.what << ": a refused load changed the register";
            continue;
        }
        EXPECT_EQ(reg.selector, c.selector) << c.what;
        EXPECT_EQ(reg.base, 0x00123456u) << c.what;
        EXPECT_EQ(reg.writable, c.writable) << c.what;
        EXPECT_EQ(reg.expandDown, c.expandDown) << c.what;
        // Flags C0h set B, so every load that succeeds must report big.
        EXPECT_TRUE(reg.big) << c.what;
        EXPECT_TRUE(reg.usable) << c.what;
    }
}

// Each case gives the first and last offset a byte access may use. The check then probes one past
// each edge, a 2-byte access at the last good offset, and a zero-length access. For example, 4 KiB
// granularity scales limit 0 to FFFh and limit FFFFh to 0FFFFFFFh. An expand-down segment with
// limit 1 and G set has its limit scaled to 1FFFh, so the first good offset is 2000h.
TEST(SegmentTest, LimitGranularityAndExpandDownBoundTheAccesses) {
    struct Case {
        const char* what;
        uint32_t limit; // the 20 descriptor bits
        uint8_t access;
        uint8_t flags;
        uint32_t lowestGood;  // first offset a byte access may use
        uint32_t highestGood; // last offset a byte access may use
    } cases[] = {
        {"byte granular 64 KiB", 0x0FFFF, 0x92, 0x00, 0, 0xFFFF},
        {"byte granular 1 MiB", 0xFFFFF, 0x92, 0x40, 0, 0xFFFFF},
        {"byte granular, limit 0", 0x00000, 0x92, 0x00, 0, 0},
        {"4 KiB granular, limit 0", 0x00000, 0x92, 0x80, 0, 0xFFF},
        {"4 KiB granular, limit 0FFFFh", 0x0FFFF, 0x92, 0x80, 0, 0x0FFFFFFF},
        {"4 KiB granular 4 GiB", 0xFFFFF, 0x92, 0xC0, 0, 0xFFFFFFFF},
        {"expand-down, B clear: above the limit to FFFFh", 0x00FFF, 0x96, 0x00, 0x1000, 0xFFFF},
        {"expand-down, B set: above the limit to FFFFFFFFh", 0x00FFF, 0x96, 0x40, 0x1000, 0xFFFFFFFF},
        {"expand-down, 4 KiB granular", 0x00001, 0x96, 0xC0, 0x2000, 0xFFFFFFFF},
        {"readable code, B ignored without expand-down", 0x0FFFF, 0x9A, 0x40, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        const Descriptor d = Make(c.limit, c.access, c.flags);
        platform::SegmentRegister reg;
        ASSERT_EQ(platform::LoadDescriptor(reg, 0x10, d.bytes), SegmentLoad::Loaded) << c.what;
        EXPECT_TRUE(reg.Holds(c.lowestGood, 1)) << c.what;
        EXPECT_TRUE(reg.Holds(c.highestGood, 1)) << c.what;
        // This guard keeps lowestGood - 1 from wrapping to FFFFFFFFh when the segment starts at
        // offset 0.
        if (c.lowestGood > 0) {
            EXPECT_FALSE(reg.Holds(c.lowestGood - 1, 1)) << c.what;
        }
        // This guard keeps highestGood + 1 from wrapping to 0 when the segment reaches 4 GiB.
        if (c.highestGood < 0xFFFFFFFFu) {
            EXPECT_FALSE(reg.Holds(c.highestGood + 1, 1)) << c.what;
        }
        // A wider access must fit whole: its last byte past the end faults.
        EXPECT_FALSE(reg.Holds(c.highestGood, 2)) << c.what;
        if (c.lowestGood > 0) {
            EXPECT_FALSE(reg.Holds(c.lowestGood - 1, 2)) << c.what;
        }
        // A zero-length access is refused even at an offset that is otherwise good.
        EXPECT_FALSE(reg.Holds(c.lowestGood, 0)) << c.what;
    }
}

// Bits 1:0 of the selector are RPL and are ignored when locating the descriptor (13h finds offset
// 10h). Bit 2 picks the local table, and index 0 is null whatever the RPL. The whole 8-byte
// descriptor must lie within the table limit: 10h needs limit 17h, so 16h fails, while F FF8h fits
// exactly under FFFFh.
TEST(SegmentTest, SelectorsFindTheirDescriptorInsideTheTableOnly) {
    struct Case {
        uint16_t selector;
        uint16_t tableLimit;
        SegmentLoad outcome;
        uint32_t offset;
    } cases[] = {
        {0x0000, 0x17, SegmentLoad::NullSelector, 0},   {0x0003, 0x17, SegmentLoad::NullSelector, 0},
        {0x0014, 0x17, SegmentLoad::LocalTable, 0},     {0x0010, 0x17, SegmentLoad::Loaded, 0x10},
        {0x0013, 0x17, SegmentLoad::Loaded, 0x10},      {0x0018, 0x17, SegmentLoad::BeyondTable, 0x18},
        {0x0010, 0x16, SegmentLoad::BeyondTable, 0x10}, {0xFFF8, 0xFFFF, SegmentLoad::Loaded, 0xFFF8},
    };
    for (const Case& c : cases) {
        uint32_t offset = 0;
        EXPECT_EQ(platform::LocateDescriptor(c.selector, c.tableLimit, offset), c.outcome) << std::hex << c.selector;
        // The offset is compared only on success, because a refused lookup gives no offset to
        // check.
        if (c.outcome == SegmentLoad::Loaded) {
            EXPECT_EQ(offset, c.offset) << std::hex << c.selector;
        }
    }
}

// A real-mode load sets the base to selector times 16 (1234h gives 12340h) but keeps the 4 GiB
// limit cached by the earlier descriptor load. A null selector makes the register unusable, and
// the next real-mode load makes it usable again.
TEST(SegmentTest, RealModeLoadsKeepTheCachedLimitAndNullMakesItUnusable) {
    platform::SegmentRegister reg;
    const Descriptor flat = Make(0xFFFFF, 0x92, 0xC0);
    ASSERT_EQ(platform::LoadDescriptor(reg, 0x10, flat.bytes), SegmentLoad::Loaded);
    platform::LoadRealMode(reg, 0x1234);
    EXPECT_EQ(reg.base, 0x12340u);
    EXPECT_EQ(reg.limit, 0xFFFFFFFFu);
    EXPECT_TRUE(reg.usable);
    platform::LoadNullSelector(reg, 0);
    EXPECT_FALSE(reg.usable);
    platform::LoadRealMode(reg, 0);
    EXPECT_TRUE(reg.usable);
    EXPECT_EQ(reg.base, 0u);
}

} // namespace
