// Port ranges with skip lists and index/data port pairs: which ports are
// touched, in which order, and what lands in the buffer.
#include <gtest/gtest.h>

#include <vector>

#include "HwRig.h"

namespace {

using sim::AccessKind;

// Ports nothing decodes: they read FFh and take writes silently.
constexpr uint16_t kFree = 0x300;

// Lists the port of each record of one kind, in trace order.
std::vector<uint32_t> PortsOf(const std::vector<sim::AccessRecord>& records, AccessKind kind) {
    std::vector<uint32_t> ports;
    for (const auto& r : records)
        if (r.kind == kind) ports.push_back(r.address);
    return ports;
}

// Lists the values written to one port in trace order. For an index/data pair these are the
// register selects.
std::vector<uint32_t> ValuesOut(const std::vector<sim::AccessRecord>& records, uint16_t port) {
    std::vector<uint32_t> values;
    for (const auto& r : records)
        if (IsPortOut(r, port)) values.push_back(r.value);
    return values;
}

// A count of zero makes no port access.
TEST(PortsTest, RangeReadsPortsInOrderAndWrapsAt16Bits) {
    HwRig rig;
    uint8_t buffer[256] = {};
    EXPECT_TRUE(rig.Traced([&] { rig.hw->InPortRange(0x1234, buffer, 0); }).empty());

    // Port numbers stay 16 bits: from FFF0h, sixteen reads reach FFFFh and the next 240 go on from
    // 0000h to 00EFh, each one byte wide.
    auto records = rig.Traced([&] { rig.hw->InPortRange(0xFFF0, buffer, 256); });
    std::vector<uint32_t> expected;
    for (uint32_t k = 0; k < 256; ++k) expected.push_back((0xFFF0 + k) & 0xFFFF);
    EXPECT_EQ(PortsOf(records, AccessKind::PortIn), expected);
    for (const auto& r : records) EXPECT_EQ(r.width, 8);
}

// The skip list holds positions from the start port. Skipped positions are not read and get 0 in
// the buffer; the free ports read FFh.
TEST(PortsTest, SkipListPositionsGiveZeroAndAreNotRead) {
    HwRig rig;
    const uint16_t skip[] = {0, 2};
    uint8_t buffer[4] = {0x55, 0x55, 0x55, 0x55};
    auto records = rig.Traced([&] { rig.hw->InPortRangeSkip(kFree, buffer, 4, 2, skip); });
    EXPECT_EQ(PortsOf(records, AccessKind::PortIn), (std::vector<uint32_t>{kFree + 1, kFree + 3}));
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{0, 0xFF, 0, 0xFF}));

    const uint8_t data[4] = {1, 2, 3, 4};
    // On writes the data index follows the position too: ports 301h and 303h get data[1] = 2 and
    // data[3] = 4, and data[0] and data[2] are never sent.
    records = rig.Traced([&] { rig.hw->OutPortRangeSkip(kFree, data, 4, 2, skip); });
    ASSERT_EQ(PortsOf(records, AccessKind::PortOut), (std::vector<uint32_t>{kFree + 1, kFree + 3}));
    EXPECT_EQ(records[0].value, 2u);
    EXPECT_EQ(records[1].value, 4u);
}

// A page is 256 ports from the base. Skipping position 255 leaves 255 reads, and the page write
// with no skip list makes all 256.
TEST(PortsTest, PagesCover256Ports) {
    HwRig rig;
    uint8_t buffer[256] = {};
    const uint16_t skip[] = {255};
    auto records = rig.Traced([&] { rig.hw->InPortPageSkip(kFree, buffer, 1, skip); });
    EXPECT_EQ(PortsOf(records, AccessKind::PortIn).size(), 255u);
    records = rig.Traced([&] { rig.hw->OutPortPage(kFree, buffer); });
    EXPECT_EQ(PortsOf(records, AccessKind::PortOut).size(), 256u);
}

// The order of selects is the behaviour: multi-byte registers of some
// devices latch on their first byte.
TEST(PortsTest, WideIndexAccessesSelectRegistersInTheirOrder) {
    // Wide reads select the highest register first and work down to the first one. Wide writes
    // select from the first register up.
    HwRig rig;
    struct Case {
        const char* what;
        std::function<void()> action;
        std::vector<uint32_t> selects;
    };
    const Case cases[] = {
        {"IndexRead16", [&] { rig.hw->IndexRead16(0x70, 0x71, 0x20); }, {0x21, 0x20}},
        {"IndexRead32", [&] { rig.hw->IndexRead32(0x70, 0x71, 0x20); }, {0x23, 0x22, 0x21, 0x20}},
        {"IndexWrite16", [&] { rig.hw->IndexWrite16(0x70, 0x71, 0x20, 0x1234); }, {0x20, 0x21}},
        {"IndexWrite32", [&] { rig.hw->IndexWrite32(0x70, 0x71, 0x20, 0x44332211); }, {0x20, 0x21, 0x22, 0x23}},
    };
    for (const Case& c : cases) EXPECT_EQ(ValuesOut(rig.Traced(c.action), 0x70), c.selects) << c.what;
}

// Register 70h selects the CMOS register and 71h carries the data, so the values land in the
// simulated CMOS.
TEST(PortsTest, WideIndexValuesAreLittleEndianAcrossRegisters) {
    HwRig rig;
    sim::Cmos& cmos = rig.pc->CmosRtc();
    rig.hw->IndexWrite32(0x70, 0x71, 0x20, 0x44332211);
    EXPECT_EQ(cmos.Register(0x20), 0x11);
    EXPECT_EQ(cmos.Register(0x21), 0x22);
    EXPECT_EQ(cmos.Register(0x22), 0x33);
    EXPECT_EQ(cmos.Register(0x23), 0x44);
    EXPECT_EQ(rig.hw->IndexRead32(0x70, 0x71, 0x20), 0x44332211u);
    // Register 22h holds 33h and 23h holds 44h, so a 16-bit read from 22h gives 4433h.
    EXPECT_EQ(rig.hw->IndexRead16(0x70, 0x71, 0x22), 0x4433);
    rig.hw->IndexWrite16(0x70, 0x71, 0x30, 0xBEEF);
    EXPECT_EQ(cmos.Register(0x30), 0xEF);
    EXPECT_EQ(cmos.Register(0x31), 0xBE);
    rig.hw->IndexWrite8(0x70, 0x71, 0x32, 0x5A);
    EXPECT_EQ(rig.hw->IndexRead8(0x70, 0x71, 0x32), 0x5A);
}

// The block arguments are a first register and an end register, and the end is excluded: first 10h
// and end 10h make no access.
TEST(PortsTest, IndexBlocksRunFromFirstToEndMinusOne) {
    HwRig rig;
    uint8_t buffer[256] = {};
    EXPECT_TRUE(rig.Traced([&] { rig.hw->IndexReadBlock(kFree, kFree + 1, 0x10, buffer, 0x10); }).empty());

    // A page selects registers 0 through FFh in order and reads each one through the data port.
    auto records = rig.Traced([&] { rig.hw->IndexReadPage(kFree, kFree + 1, buffer); });
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < 256; ++i) all.push_back(i);
    EXPECT_EQ(ValuesOut(records, kFree), all);
    EXPECT_EQ(PortsOf(records, AccessKind::PortIn).size(), 256u);

    // The skip list holds register numbers, not positions.
    for (uint8_t i = 0; i < 0x10; ++i) rig.pc->CmosRtc().SetRegister(static_cast<uint8_t>(0x40 + i), 0x80 + i);
    const uint16_t skip[] = {0x42, 0x01};
    uint8_t block[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // Registers 40h-43h are covered with skip list {42h, 01h}. 01h lies outside the range and has
    // no effect; 42h is neither selected nor read, and its slot in the buffer gets 0.
    records = rig.Traced([&] { rig.hw->IndexReadBlockSkip(0x70, 0x71, 0x40, block, 0x44, 2, skip); });
    EXPECT_EQ(ValuesOut(records, 0x70), (std::vector<uint32_t>{0x40, 0x41, 0x43}));
    EXPECT_EQ(std::vector<uint8_t>(block, block + 4), (std::vector<uint8_t>{0x80, 0x81, 0, 0x83}));

    const uint8_t data[3] = {7, 8, 9};
    const uint16_t skipWrite[] = {0x51};
    // Registers 50h-52h with 51h skipped: data[1] = 8 is passed over and never written, so 51h
    // keeps 0 and 52h gets 9.
    rig.hw->IndexWriteBlockSkip(0x70, 0x71, 0x50, data, 0x53, 1, skipWrite);
    EXPECT_EQ(rig.pc->CmosRtc().Register(0x50), 7);
    EXPECT_EQ(rig.pc->CmosRtc().Register(0x51), 0);
    EXPECT_EQ(rig.pc->CmosRtc().Register(0x52), 9); // the buffer advanced past the skipped byte
}

} // namespace
