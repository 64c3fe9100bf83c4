// The small devices: port 61h refresh toggle, port 3DAh, port 92h reset,
// the BIOS keyboard buffer and warm-boot word, unclaimed ports.
#include <gtest/gtest.h>

#include "SimPcRig.h"

namespace {

TEST(RefreshPortTest, BitFourTogglesAsThePortIsRead) {
    SimPcRig sim;
    sim::SimMachine& m = sim.machine();
    // 03h sets the low bits, and the loop expects them back on every read while only bit 4 moves.
    m.Out8(0x61, 0x03);
    uint8_t kept = m.In8(0x61) & 0x10;
    int changes = 0, reads = 0;
    while (changes < 3 && reads < 1000) {
        uint8_t now = m.In8(0x61);
        ++reads;
        EXPECT_EQ(now & 0x0F, 0x03);
        if ((now & 0x10) != kept) {
            kept = now & 0x10;
            ++changes;
        }
    }
    EXPECT_EQ(changes, 3);
    // Three changes within 46 reads means each change comes at most 15 reads after the last, plus
    // the first read.
    EXPECT_LE(reads, 3 * 15 + 1);
}

TEST(PortsTest, ColourAdapterStatusAndUnclaimedPorts) {
    sim::Board mono;
    mono.colourAdapter = false;
    SimPcRig withColour, without(mono);
    // FFh is what an unclaimed port reads; without the colour adapter, port 3DAh falls back to it,
    // and 16- and 32-bit reads give all ones.
    EXPECT_NE(withColour.machine().In8(0x3DA), 0xFF);
    EXPECT_EQ(without.machine().In8(0x3DA), 0xFF);
    EXPECT_EQ(without.machine().In16(0x1234), 0xFFFF);
    EXPECT_EQ(without.machine().In32(0xCF8 + 0x100), 0xFFFFFFFFu);
}

TEST(PortsTest, FastResetThroughPort92Restarts) {
    SimPcRig sim;
    // Bit 1 alone only sets the gate; the restart comes when bit 0 is written too.
    sim.machine().Out8(0x92, 0x02);
    try {
        sim.machine().Out8(0x92, 0x03);
        FAIL() << "no reset";
    } catch (const host::RunEnd& end) {
        EXPECT_EQ(end.kind, host::EndKind::Restart);
    }
}

TEST(BiosTest, KeyboardBufferFillsAfterFifteenKeystrokes) {
    SimPcRig sim;
    sim::SimBios& bios = sim.pc->Bios();
    // The buffer runs from 1Eh to 3Eh in two-byte words; 15 stores move the tail from 1Eh to 3Ch,
    // and a 16th would make the tail equal the head, so it reports full.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(bios.StoreKeystroke(0x1E, static_cast<uint8_t>('a' + i)), 0) << i;
    EXPECT_EQ(bios.StoreKeystroke(0x1C, '\r'), 1);
    uint8_t first[4];
    ASSERT_TRUE(sim.pc->Memory().ReadBytes(0x41E, first, 4));
    EXPECT_EQ(first[0], 'a');
    EXPECT_EQ(first[1], 0x1E);
    EXPECT_EQ(first[2], 'b');
    EXPECT_EQ(bios.Peek16(0x1A), 0x1E);
    EXPECT_EQ(bios.Peek16(0x1C), 0x3C);

    // once the reader took one, the tail wraps to the start of the buffer
    bios.Poke16(0x1A, 0x20);
    EXPECT_EQ(bios.StoreKeystroke(0x1C, '\r'), 0);
    // With the head at 20h, the tail wraps from 3Ch to 1Eh; one more store would reach the head,
    // so it returns 1.
    EXPECT_EQ(bios.Peek16(0x1C), 0x1E);
    EXPECT_EQ(bios.StoreKeystroke(0x1C, '\r'), 1);
}

TEST(BiosTest, NonsenseBufferPointersCountAsFull) {
    SimPcRig sim;
    // A tail far outside the buffer counts as full, so nothing is written through it.
    sim.pc->Bios().Poke16(0x1C, 0x7000);
    EXPECT_EQ(sim.pc->Bios().StoreKeystroke(0x1E, 'a'), 1);
}

TEST(BiosTest, WarmBootWordAndRestart) {
    SimPcRig sim;
    sim.pc->Bios().SetWarmBootFlag(0x1234);
    uint8_t word[2];
    ASSERT_TRUE(sim.pc->Memory().ReadBytes(0x472, word, 2));
    EXPECT_EQ(word[0], 0x34);
    EXPECT_EQ(word[1], 0x12);
    try {
        sim.pc->Bios().Restart();
    } catch (const host::RunEnd& end) {
        EXPECT_EQ(end.kind, host::EndKind::Restart);
    }
}

} // namespace
