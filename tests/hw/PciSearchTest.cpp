// Finding functions by ID and by class, and the indexed register pair of
// bus 0, device 18h, function 2.
#include <gtest/gtest.h>

#include "HwRig.h"

namespace {

constexpr uint16_t kNone = HardwareAccess::NoFunction;

// A search: the target, which match is asked for, and the bus/device/function
// word expected (kNone when there is no such match).
struct SearchCase {
    uint32_t target;
    uint8_t index;
    uint16_t expected;
};

// 0:00.0 host bridge; 0:03 multi-function with 3.1 and 3.3 USB (3.2
// absent); 1:00 single-function (its function 1 is never tried); 2:01
// multi-function with a network function at 2:01.1.
sim::Board SearchBoard() {
    sim::Board board;
    board.pci.push_back(PciFunction(0, 0, 0, 0x8086, 0x1234, 0x060000));
    board.pci.push_back(PciFunction(0, 3, 0, 0x1022, 0x1480, 0x060000, true));
    board.pci.push_back(PciFunction(0, 3, 1, 0x1022, 0x1481, 0x0C0330));
    board.pci.push_back(PciFunction(0, 3, 3, 0x1022, 0x1482, 0x0C0320));
    board.pci.push_back(PciFunction(1, 0, 0, 0x1022, 0x5555, 0x0C0310));
    board.pci.push_back(PciFunction(1, 0, 1, 0x1022, 0x5556, 0x0C0300));
    board.pci.push_back(PciFunction(2, 1, 0, 0x10EC, 0x0001, 0x088000, true));
    board.pci.push_back(PciFunction(2, 1, 1, 0x10EC, 0x8168, 0x020000));
    return board;
}

TEST(PciSearchTest, ById) {
    HwRig rig(SearchBoard());
    const SearchCase cases[] = {
        {0x816810EC, 0, 0x0209}, // exact
        {0xFFFF1022, 0, 0x0018}, {0xFFFF1022, 1, 0x0019}, {0xFFFF1022, 2, 0x001B},
        {0xFFFF1022, 3, 0x0100}, {0xFFFF1022, 4, kNone}, // 1:00.1 is not tried
        {0x1234FFFF, 0, 0x0000},                         // any vendor
        {0x55561022, 0, kNone},  {0x12341022, 0, kNone},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(rig.hw->FindPciDeviceById(c.target, c.index), c.expected) << std::hex << c.target << " " << +c.index;
}

TEST(PciSearchTest, ByClassWithEveryMask) {
    HwRig rig(SearchBoard());
    const SearchCase cases[] = {
        {0x0C0330, 0, 0x0019}, // mask 0
        {0x0C03FF, 0, 0x0019}, // FFh
        {0x0C03FF, 1, 0x001B},
        {0x0C03FF, 2, 0x0100},
        {0x0C03FF, 3, kNone},
        {0x0CFF30, 0, 0x0019}, // FF00h
        {0xFF0320, 0, 0x001B}, // FF0000h
        {0x0CFFFF, 0, 0x0019}, // FFFFh
        {0xFF03FF, 0, 0x0019}, // FF00FFh
        {0xFFFF10, 0, 0x0100}, // FFFF00h
        {0x06FFFF, 1, 0x0018},
        {0x088000, 0, 0x0208},
        // Not a full wildcard: the first match is the absent 0:03.2.
        {0xFFFFFF, 0, 0x001A},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(rig.hw->FindPciDeviceByClass(c.target, c.index), c.expected)
            << std::hex << c.target << " " << +c.index;
}

sim::Board PairBoard(bool neverDone) {
    sim::Board board;
    board.pci.push_back(PciFunction(0, 0x18, 0, 0x1022, 0x1450, 0x060000, true));
    board.pci.push_back(PciFunction(0, 0x18, 2, 0x1022, 0x1452, 0x060000));
    board.indexedPair.reg = 0x98;
    board.indexedPair.busyReads = 3;
    board.indexedPair.neverDone = neverDone;
    board.indexedPair.registers[0x10] = 0xCAFEF00D;
    return board;
}

TEST(PciSearchTest, IndexedPairReadsAndWrites) {
    HwRig rig(PairBoard(false));
    HardwareAccess& hw = *rig.hw;
    EXPECT_EQ(hw.PciIndexedRead(0x98, 0x10), 0xCAFEF00Du);

    auto records = rig.Traced([&] { EXPECT_TRUE(hw.PciIndexedWrite(0x98, 0x20, 0x12345678)); });
    // Data first, then the index with the write bit, then the polls.
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0].value, 0x8000C29Cu);
    EXPECT_EQ(records[1].value, 0x12345678u);
    EXPECT_EQ(records[2].value, 0x8000C298u);
    EXPECT_EQ(records[3].value, 0x40000020u);
    EXPECT_EQ(hw.PciIndexedRead(0x98, 0x20), 0x12345678u);
}

TEST(PciSearchTest, IndexedPairThatNeverFinishesTimesOut) {
    HwRig rig(PairBoard(true));
    HardwareAccess& hw = *rig.hw;
    size_t reads = 0;
    auto records = rig.Traced([&] { EXPECT_EQ(hw.PciIndexedRead(0x98, 0x10), 0xFFFFFFFFu); });
    for (const auto& r : records) reads += IsPortOut(r, 0xCF8) && r.value == 0x8000C29Cu;
    EXPECT_EQ(reads, 0u); // the data register is not read
    EXPECT_FALSE(hw.PciIndexedWrite(0x98, 0x10, 1));
}

} // namespace
