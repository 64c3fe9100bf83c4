// Physical memory operations: one access of the named width, blocks byte
// by byte in ascending order.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "HwRig.h"
#include "platform/Platform.h"

namespace {

using sim::AccessKind;

// Each width must be a single access of that width at the address, not a run of byte accesses.
TEST(PhysicalMemoryTest, WidthsAreSingleAccesses) {
    HwRig rig;
    constexpr uint32_t kAt = 0x200000;
    struct Case {
        const char* what;
        std::function<void()> action;
        AccessKind kind;
        uint8_t width;
    };
    const Case cases[] = {
        {"ReadPhys8", [&] { rig.hw->ReadPhys8(kAt); }, AccessKind::MemoryRead, 8},
        {"ReadPhys16", [&] { rig.hw->ReadPhys16(kAt); }, AccessKind::MemoryRead, 16},
        {"ReadPhys32", [&] { rig.hw->ReadPhys32(kAt); }, AccessKind::MemoryRead, 32},
        {"WritePhys8", [&] { EXPECT_TRUE(rig.hw->WritePhys8(kAt, 1)); }, AccessKind::MemoryWrite, 8},
        {"WritePhys16", [&] { EXPECT_TRUE(rig.hw->WritePhys16(kAt, 1)); }, AccessKind::MemoryWrite, 16},
        {"WritePhys32", [&] { EXPECT_TRUE(rig.hw->WritePhys32(kAt, 1)); }, AccessKind::MemoryWrite, 32},
    };
    for (const Case& c : cases) {
        auto records = rig.Traced(c.action);
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0].kind, c.kind) << c.what;
        EXPECT_EQ(records[0].width, c.width) << c.what;
        EXPECT_EQ(records[0].address, kAt) << c.what;
    }
}

// 89ABCDEFh is stored as EF CD AB 89, so the word at 300002h is 89ABh. The unaligned word write at
// 300001h puts 34h there and 12h at 300002h, so the dword becomes 891234EFh. Clearing byte 300003h
// then gives 001234EFh.
TEST(PhysicalMemoryTest, ValuesRoundTripLittleEndian) {
    HwRig rig;
    EXPECT_TRUE(rig.hw->WritePhys32(0x300000, 0x89ABCDEF));
    EXPECT_EQ(rig.hw->ReadPhys16(0x300002), 0x89AB);
    EXPECT_EQ(rig.hw->ReadPhys8(0x300000), 0xEF);
    EXPECT_TRUE(rig.hw->WritePhys16(0x300001, 0x1234));
    EXPECT_EQ(rig.hw->ReadPhys32(0x300000), 0x891234EFu);
    EXPECT_TRUE(rig.hw->WritePhys8(0x300003, 0x00));
    EXPECT_EQ(rig.hw->ReadPhys32(0x300000), 0x001234EFu);
}

// Blocks are copied as one byte access per byte in rising address order, and each record carries
// the byte from the same position in the buffer.
TEST(PhysicalMemoryTest, BlocksGoByteByByteAscending) {
    HwRig rig;
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    auto records = rig.Traced([&] { EXPECT_TRUE(rig.hw->WritePhysBlock(0x400000, data, 5)); });
    ASSERT_EQ(records.size(), 5u);
    for (uint32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(records[k].kind, AccessKind::MemoryWrite);
        EXPECT_EQ(records[k].width, 8);
        EXPECT_EQ(records[k].address, 0x400000 + k);
        EXPECT_EQ(records[k].value, data[k]);
    }
    uint8_t back[5] = {};
    records = rig.Traced([&] { EXPECT_TRUE(rig.hw->ReadPhysBlock(0x400000, back, 5)); });
    EXPECT_EQ(records.size(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 5), std::vector<uint8_t>(data, data + 5));

    uint8_t untouched = 0x77;
    // A count of zero makes no access, still returns true and leaves the buffer as it was.
    EXPECT_TRUE(rig.Traced([&] { EXPECT_TRUE(rig.hw->ReadPhysBlock(0x400000, &untouched, 0)); }).empty());
    EXPECT_EQ(untouched, 0x77);

    // The page calls move 256 bytes. The falling pattern means bytes that were reversed or shifted
    // would not compare equal.
    uint8_t page[256];
    for (int i = 0; i < 256; ++i) page[i] = static_cast<uint8_t>(255 - i);
    EXPECT_TRUE(rig.hw->WritePhysPage(0x500000, page));
    uint8_t pageBack[256] = {};
    EXPECT_TRUE(rig.hw->ReadPhysPage(0x500000, pageBack));
    EXPECT_EQ(std::vector<uint8_t>(pageBack, pageBack + 256), std::vector<uint8_t>(page, page + 256));
}

// Each access loads FS with 0 for itself and gives the caller's FS back.
TEST(PhysicalMemoryTest, AccessesLeaveFsAsTheyFoundIt) {
    HwRig rig;
    platform::Machine& machine = *platform::Current().machine;
    // FS is given a nonzero value first, so an access that left FS at 0 would fail the check.
    machine.LoadFs(0x1234);
    uint8_t block[4] = {1, 2, 3, 4};
    const std::function<void()> actions[] = {
        [&] { rig.hw->ReadPhys8(0x200000); },
        [&] { rig.hw->ReadPhys16(0x200000); },
        [&] { rig.hw->ReadPhys32(0x200000); },
        [&] { rig.hw->WritePhys8(0x200000, 1); },
        [&] { rig.hw->WritePhys16(0x200000, 1); },
        [&] { rig.hw->WritePhys32(0x200000, 1); },
        [&] { rig.hw->ReadPhysBlock(0x200000, block, 4); },
        [&] { rig.hw->WritePhysBlock(0x200000, block, 4); },
    };
    // Every action must give FS back as it found it: 1234h.
    for (size_t i = 0; i < std::size(actions); ++i) {
        actions[i]();
        EXPECT_EQ(machine.Fs(), 0x1234) << "action " << i;
    }
}

} // namespace
