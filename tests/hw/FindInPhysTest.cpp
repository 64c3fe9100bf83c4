// FindInPhys: candidates at a fixed step, counted matches, windows of 256
// bytes whose boundaries must not hide a match, and a scan that ends at the
// end of the range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "HwRig.h"
#include "text/String.h"

namespace {

using Step = HardwareAccess::Step;
using Occurrence = HardwareAccess::Occurrence;
constexpr uint32_t kNotFound = HardwareAccess::NotFound;
constexpr uint32_t kBase = 0x800000; // above 1 MiB, so every read is traced
const char kPattern[] = "$CN1368$";

struct SearchRig : HwRig {
    SearchRig() {
        std::vector<uint8_t> zeros(0x40000, 0);
        pc->Memory().WriteBytes(kBase, zeros.data(), zeros.size());
    }
    void Put(uint32_t offset, const void* bytes, size_t count) {
        ASSERT_TRUE(pc->Memory().WriteBytes(kBase + offset, bytes, count));
    }
};

TEST(FindInPhysTest, CasesOfTheFullForm) {
    struct Case {
        const char* what;
        std::vector<uint32_t> placed; // offsets of the pattern from kBase
        uint32_t length, step;
        uint16_t occurrence;
        uint32_t expected; // offset from kBase, or kNotFound
    };
    const Case cases[] = {
        {"at the start", {0}, 0x1000, 1, 0, 0},
        {"3 bytes before the first window's end", {253}, 0x1000, 1, 0, 253},
        {"across the second window boundary", {249 + 253}, 0x1000, 1, 0, 249 + 253},
        {"step 0 acts as step 1", {253}, 0x1000, 0, 0, 253},
        {"second of two matches", {0x10, 0x200}, 0x1000, 1, 1, 0x200},
        {"third of two matches", {0x10, 0x200}, 0x1000, 1, 2, kNotFound},
        {"length 0", {0}, 0, 1, 0, kNotFound},
        {"range shorter than the pattern", {0}, 5, 1, 0, kNotFound},
        {"step 16, on a candidate", {32}, 0x1000, 16, 0, 32},
        {"step 16, between candidates", {33}, 0x1000, 16, 0, kNotFound},
        {"last position wholly inside", {0x2F8}, 0x300, 1, 0, 0x2F8},
        {"one byte past the end", {0x2F9}, 0x300, 1, 0, kNotFound},
        {"last position of a range one byte over a window", {249}, 257, 1, 0, 249},
        {"large step past the window", {0x1000}, 0x2000, 0x800, 0, 0x1000},
    };
    for (const Case& c : cases) {
        SearchRig rig;
        for (uint32_t at : c.placed) rig.Put(at, kPattern, 8);
        const uint32_t found = rig.hw->FindInPhys(kBase, c.length, Step(c.step), Occurrence(c.occurrence), kPattern, 8);
        EXPECT_EQ(found, c.expected == kNotFound ? kNotFound : kBase + c.expected) << c.what;
    }
}

// The scan stops at the end of the range: a pattern lying just behind it is
// not found and no byte behind it is read.
TEST(FindInPhysTest, NothingBeyondTheRangeIsReadOrMatched) {
    SearchRig rig;
    constexpr uint32_t kLength = 0x20000;
    rig.Put(kLength, kPattern, 8);
    uint32_t found = 0;
    auto records = rig.Traced([&] { found = rig.hw->FindInPhys(kBase, kLength, Occurrence(0), kPattern, 8); });
    EXPECT_EQ(found, kNotFound);
    ASSERT_FALSE(records.empty());
    uint32_t highest = 0;
    for (const auto& r : records) highest = std::max(highest, r.address);
    EXPECT_EQ(highest, kBase + kLength - 1);

    rig.Put(kLength - 8, kPattern, 8);
    EXPECT_EQ(rig.hw->FindInPhys(kBase, kLength, Occurrence(0), kPattern, 8), kBase + kLength - 8);
}

TEST(FindInPhysTest, EmptyAndOversizedPatterns) {
    SearchRig rig;
    EXPECT_EQ(rig.hw->FindInPhys(kBase, 0x100, kPattern, 0), kBase);
    EXPECT_EQ(rig.hw->FindInPhys(kBase, 0x100, Step(4), Occurrence(2), kPattern, 0), kBase + 8);

    // 256 bytes or more would never shrink the remaining count: refused
    // without a read.
    const std::vector<uint8_t> big(256, 0);
    auto records = rig.Traced([&] { EXPECT_EQ(rig.hw->FindInPhys(kBase, 0x1000, big.data(), 256), kNotFound); });
    EXPECT_TRUE(records.empty());
    const std::string longText(300, 'x');
    EXPECT_EQ(rig.hw->FindInPhys(kBase, 0x1000, longText.c_str()), kNotFound);
    EXPECT_EQ(rig.hw->FindInPhys(kBase, 0x1000, String(longText.c_str())), kNotFound);
    // 255 bytes is the longest pattern taken.
    const std::vector<uint8_t> ones(255, 0xA5);
    rig.Put(0x123, ones.data(), ones.size());
    EXPECT_EQ(rig.hw->FindInPhys(kBase, 0x1000, ones.data(), 255), kBase + 0x123);
}

// "ABCD" at 20h, 28h and 40h: step 16 from the base sees 20h and 40h, step
// 16 from base + 8 only 28h, step 1 all three.
TEST(FindInPhysTest, EveryFormPassesItsStepOccurrenceAndLength) {
    SearchRig rig;
    for (uint32_t at : {0x20u, 0x28u, 0x40u}) rig.Put(at, "ABCD", 4);
    rig.Put(0x60, "AB\0\0", 4);
    const uint8_t bytes[] = {'A', 'B', 'C', 'D'};
    const String text("ABCD");
    HardwareAccess& hw = *rig.hw;
    constexpr uint32_t kLen = 0x100;
    struct Case {
        const char* what;
        uint32_t found, expected;
    };
    const Case cases[] = {
        {"step, occurrence, bytes", hw.FindInPhys(kBase, kLen, Step(16), Occurrence(1), bytes, 4), 0x40},
        {"step, occurrence, text", hw.FindInPhys(kBase, kLen, Step(16), Occurrence(1), "ABCD"), 0x40},
        {"step, bytes", hw.FindInPhys(kBase + 8, kLen, Step(16), bytes, 4), 0x28},
        {"occurrence, bytes", hw.FindInPhys(kBase, kLen, Occurrence(1), bytes, 4), 0x28},
        {"step, text", hw.FindInPhys(kBase + 8, kLen, Step(16), "ABCD"), 0x28},
        {"occurrence, text", hw.FindInPhys(kBase, kLen, Occurrence(2), "ABCD"), 0x40},
        {"bytes", hw.FindInPhys(kBase, kLen, bytes, 3), 0x20},
        {"text", hw.FindInPhys(kBase, kLen, "BCD"), 0x21},
        {"step, occurrence, String", hw.FindInPhys(kBase, kLen, Step(16), Occurrence(1), text), 0x40},
        {"step, String", hw.FindInPhys(kBase + 8, kLen, Step(16), text), 0x28},
        {"occurrence, String", hw.FindInPhys(kBase, kLen, Occurrence(1), text), 0x28},
        {"String", hw.FindInPhys(kBase, kLen, text), 0x20},
        // A String pattern spans its declared length, zero bytes included.
        {"String with declared length", hw.FindInPhys(kBase, kLen, String("AB", 4)), 0x60},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, kBase + c.expected) << c.what;
}

} // namespace
