// Creation of HardwareAccess: A20, the flat set-up, the memory-mapped base
// and the processor step, in that order, and what it makes possible.
#include <gtest/gtest.h>

#include <cstring>

#include "HwRig.h"

namespace {

using sim::AccessKind;

// These 24 bytes are the table expected in memory, matching the limit of 23, which is the size
// minus one.
const uint8_t kDescriptorTable[24] = {0,    0,    0, 0, 0, 0,    0,    0, //
                                      0xFF, 0xFF, 0, 0, 0, 0x9A, 0x00, 0, //
                                      0xFF, 0xFF, 0, 0, 0, 0x92, 0xCF, 0};

// The first traced access must be the out of 2 to port 0x92. The count takes in both ins and outs
// on that port, so exactly one access of either kind is allowed.
TEST(ConstructionTest, OpensA20WithOneWriteThenMakesFsFlat) {
    HwRig rig(sim::Board(), true);
    const auto& records = rig.pc->Trace().records;
    ASSERT_FALSE(records.empty());
    EXPECT_TRUE(IsPortOut(records[0], 0x92));
    EXPECT_EQ(records[0].value, 0x02u);
    size_t a20Writes = 0;
    for (const auto& r : records) a20Writes += IsPortOut(r, 0x92) || IsPortIn(r, 0x92);
    EXPECT_EQ(a20Writes, 1u);

    // After construction CR0 bit 0 is clear and FS keeps a 4 GiB limit with selector 0. Interrupts
    // are on, and no low memory stays allocated.
    sim::Processor& cpu = rig.pc->Cpu();
    EXPECT_EQ(cpu.GdtLimit(), 23);
    uint8_t table[24] = {};
    ASSERT_TRUE(rig.pc->Memory().ReadBytes(cpu.GdtBase(), table, sizeof table));
    EXPECT_EQ(0, memcmp(table, kDescriptorTable, sizeof table));
    EXPECT_EQ(cpu.Fs().limit, 0xFFFFFFFFu);
    EXPECT_EQ(cpu.Fs().selector, 0);
    EXPECT_EQ(cpu.Cr0() & 1, 0u);
    EXPECT_TRUE(cpu.InterruptFlag());
    EXPECT_EQ(rig.pc->LowMemory().Allocated(), 0u); // the table's block was given back
}

// If addresses wrapped at 1 MiB, 0x100004 would read the bytes at 0x000004. Distinct values show
// it does not. The bytes read back little-endian: AA BB CC DD gives 0xDDCCBBAA.
TEST(ConstructionTest, PhysicalMemoryAbove1MiBIsReachedUnwrapped) {
    HwRig rig;
    ASSERT_TRUE(rig.pc->Memory().WriteBytes(0x000004, "\x11\x22\x33\x44", 4));
    ASSERT_TRUE(rig.pc->Memory().WriteBytes(0x100004, "\xAA\xBB\xCC\xDD", 4));
    ASSERT_TRUE(rig.pc->Memory().WriteBytes(0x2345678, "\x01\x02\x03\x04", 4));
    EXPECT_EQ(rig.hw->ReadPhys32(0x100004), 0xDDCCBBAAu);
    EXPECT_EQ(rig.hw->ReadPhys32(0x000004), 0x44332211u);
    EXPECT_EQ(rig.hw->ReadPhys32(0x2345678), 0x04030201u);
    EXPECT_EQ(rig.hw->ReadPhys8(0x1FFFF), rig.pc->Memory().Read(0x1FFFF, 1));
}

// Bit 46 is 0x0000400000000000. In the first case it is ORed into 0x12345678. An already set bit
// leaves the value unchanged, and device 0x1201 leaves the register untouched.
TEST(ConstructionTest, ProcessorStepSetsBit46OnlyOnTheNamedProcessor) {
    constexpr uint32_t kConfig = 0xC001001Fu;
    struct Case {
        const char* what;
        uint16_t vendor, device;
        uint64_t before, after;
    };
    const Case cases[] = {
        {"named processor", 0x1022, 0x1200, 0x0000000012345678ull, 0x0000400012345678ull},
        {"bit already set", 0x1022, 0x1200, 0x0004400000000001ull, 0x0004400000000001ull},
        {"other device", 0x1022, 0x1201, 0x0000000000000000ull, 0x0000000000000000ull},
    };
    for (const Case& c : cases) {
        sim::Board board;
        board.pci.push_back(PciFunction(0, 0x18, 0, c.vendor, c.device));
        board.msrs[kConfig] = c.before;
        HwRig rig(board);
        EXPECT_EQ(rig.pc->Cpu().ReadMsr(kConfig), c.after) << c.what;
    }
}

// The only function is at device 0, so device 0x18 reads back all ones.
TEST(ConstructionTest, NoProcessorFunctionLeavesMsrsAlone) {
    // No MSR is implemented: touching one would fault and end the run.
    sim::Board board;
    board.pci.push_back(PciFunction(0, 0, 0, 0x8086, 0x1234));
    std::unique_ptr<HwRig> rig;
    EXPECT_NO_THROW(rig = std::make_unique<HwRig>(board));
    EXPECT_EQ(rig->hw->PciRead32(0, 0x18, 0, 0), 0xFFFFFFFFu);
}

TEST(ConstructionTest, DiscoveryRunsBeforeTheProcessorStep) {
    sim::Board board;
    board.pci.push_back(PciFunction(0, 0, 0, 0x1022, 0x1480));
    board.pci.push_back(PciFunction(0, 0x18, 0, 0x1022, 0x1200));
    board.msrs[0xC001001Fu] = 0;
    board.ecamBase = 0xE0000000u;
    HwRig rig(board, true);
    const auto& records = rig.pc->Trace().records;
    size_t lastEcamRead = 0, processorRead = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].kind == AccessKind::MemoryRead && records[i].address >= 0xB0000000u) lastEcamRead = i;
        if (IsPortOut(records[i], 0xCF8) && records[i].value == 0x8000C000u) processorRead = i;
    }
    EXPECT_GT(lastEcamRead, 0u);
    EXPECT_GT(processorRead, lastEcamRead);
    EXPECT_EQ(rig.hw->EcamFound, 1);
}

} // namespace
