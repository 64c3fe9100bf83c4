// Model-specific registers, CPUID, the processor configuration bits, the
// keyboard buffer and the refresh toggle.
#include <gtest/gtest.h>

#include "HwRig.h"

namespace {

// The register number whose bits 46 and 50 the configuration helpers change.
constexpr uint32_t kConfig = 0xC001001Fu;
constexpr uint64_t kBit46 = 1ull << 46;
constexpr uint64_t kBit50 = 1ull << 50;

// ReadMsr takes the register number from ECX and splits the 64-bit value, low half into EAX and
// high half into EDX. ECX and EBX must come back unchanged. WriteMsr puts EDX:EAX back together.
TEST(ProcessorTest, MsrReadAndWriteCarryBothHalves) {
    sim::Board board;
    board.msrs[0x1B] = 0x00000001FEE00900ull;
    HwRig rig(board);
    RegisterBlock block;
    block.ECX = 0x1B;
    block.EBX = 0x5555;
    EXPECT_TRUE(rig.hw->ReadMsr(block));
    EXPECT_EQ(block.EAX, 0xFEE00900u);
    EXPECT_EQ(block.EDX, 0x00000001u);
    EXPECT_EQ(block.ECX, 0x1Bu);
    EXPECT_EQ(block.EBX, 0x5555u);
    EXPECT_TRUE(rig.hw->WriteMsr(block));
    EXPECT_EQ(rig.pc->Cpu().ReadMsr(0x1B), 0x00000001FEE00900ull);
    block.EAX = 0x89ABCDEF;
    block.EDX = 0x01234567;
    EXPECT_TRUE(rig.hw->WriteMsr(block));
    EXPECT_EQ(rig.pc->Cpu().ReadMsr(0x1B), 0x0123456789ABCDEFull);
}

// Each helper reads the register, changes one bit and writes it back. The other bits survive, and
// a bit that already has the wanted state stays as it was.
TEST(ProcessorTest, ConfigurationBitsChangeOnlyTheirBit) {
    struct Case {
        const char* what;
        bool set46;
        uint64_t before, after;
    };
    const Case cases[] = {
        {"set 46", true, 0x12345678ull, 0x12345678ull | kBit46},
        {"set 46 already set", true, kBit46 | kBit50 | 1, kBit46 | kBit50 | 1},
        {"clear 50", false, kBit50 | kBit46 | 0xFFull, kBit46 | 0xFFull},
        {"clear 50 already clear", false, kBit46, kBit46},
    };
    for (const Case& c : cases) {
        sim::Board board;
        board.msrs[kConfig] = c.before;
        HwRig rig(board); // no processor function: creation leaves the register alone
        // Checks that building the rig did not change the register, so any difference afterwards
        // comes from the helper.
        ASSERT_EQ(rig.pc->Cpu().ReadMsr(kConfig), c.before) << c.what;
        if (c.set46)
            rig.hw->SetProcessorConfigBit46();
        else
            rig.hw->ClearProcessorConfigBit50();
        EXPECT_EQ(rig.pc->Cpu().ReadMsr(kConfig), c.after) << c.what;
    }
}

// The leaf number comes from EAX. The 77h placed in ECX is replaced by the leaf's ECX value, along
// with the other three registers.
TEST(ProcessorTest, CpuidTakesTheLeafFromEax) {
    sim::Board board;
    board.cpuid.push_back({0x80000001u, 0x00A20F12u, 0x20000000u, 0x75C237FFu, 0x2FD3FBFFu});
    HwRig rig(board);
    RegisterBlock block;
    block.EAX = 0x80000001u;
    block.ECX = 0x77;
    EXPECT_TRUE(rig.hw->Cpuid(block));
    EXPECT_EQ(block.EAX, 0x00A20F12u);
    EXPECT_EQ(block.EBX, 0x20000000u);
    EXPECT_EQ(block.ECX, 0x75C237FFu);
    EXPECT_EQ(block.EDX, 0x2FD3FBFFu);
}

// The argument carries the scan code in its high byte and the character in its low byte, and the
// two are stored at 41Eh with the character first. A return of 0 means stored. After 1 + 14 = 15
// stores the 16th returns 1.
TEST(ProcessorTest, KeystrokesGoToTheBiosBufferUntilItIsFull) {
    HwRig rig;
    EXPECT_EQ(rig.hw->StoreKeystroke(0x1C0D), 0);
    uint8_t stored[2] = {};
    ASSERT_TRUE(rig.pc->Memory().ReadBytes(0x41E, stored, 2));
    EXPECT_EQ(stored[0], 0x0D); // character
    EXPECT_EQ(stored[1], 0x1C); // scan code
    for (int i = 1; i < 15; ++i) EXPECT_EQ(rig.hw->StoreKeystroke(0x1E61), 0) << i;
    EXPECT_EQ(rig.hw->StoreKeystroke(0x1E61), 1);
}

// Bit 4 of port 61h changes every 15 us; each port read takes 1 us.
TEST(ProcessorTest, RefreshWaitCountsChangesNotPeriods) {
    HwRig rig;
    struct Case {
        uint16_t count;
        uint64_t least, most; // microseconds the wait may take
    };
    const Case cases[] = {{0, 1, 1}, {1, 1, 16}, {3, 31, 46}};
    for (const Case& c : cases) {
        // The time moves by 7 us before each case as well as during each wait, so where in a
        // period each case starts depends on the cases before it.
        rig.pc->Time().Advance(7); // start in the middle of a period
        const uint64_t before = rig.pc->Time().Microseconds();
        EXPECT_TRUE(rig.hw->WaitRefreshTicks(c.count));
        const uint64_t took = rig.pc->Time().Microseconds() - before;
        EXPECT_GE(took, c.least) << c.count;
        EXPECT_LE(took, c.most) << c.count;
    }
}

// A port 61h whose toggle never changes.
struct StuckRefresh : sim::PortDevice {
    // Always reports bit 4 set, so the toggle never changes.
    bool In(uint16_t, unsigned, uint32_t& value) override {
        value = 0x10;
        return true;
    }
    // Writes to port 61h are accepted and dropped.
    bool Out(uint16_t, unsigned, uint32_t) override { return true; }
};

TEST(ProcessorTest, RefreshWaitGivesUpWhenTheToggleStops) {
    HwRig rig;
    StuckRefresh stuck;
    // Port 61h is handed to the stuck device, so the wait only ever sees 10h.
    rig.pc->Ports().Claim(0x61, 1, &stuck);
    const uint64_t before = rig.pc->Time().Microseconds();
    // With no change ever seen, the wait returns false, and it must give up in well under 200000
    // simulated microseconds.
    EXPECT_FALSE(rig.hw->WaitRefreshTicks(2));
    EXPECT_LT(rig.pc->Time().Microseconds() - before, 200000u); // well under a second of reads
}

} // namespace
