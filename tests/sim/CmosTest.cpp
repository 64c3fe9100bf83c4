// The CMOS chip through its ports: the update cycle driven by machine time,
// a flag held set, the upper bank behind 72h/73h or 74h/75h.
#include <gtest/gtest.h>

#include "SimPcRig.h"
#include "sim/Timebase.h"
#include "sim/devices/Cmos.h"

namespace {

uint8_t ReadCmos(sim::SimMachine& m, uint16_t indexPort, uint8_t reg) {
    m.Out8(indexPort, reg);
    return m.In8(static_cast<uint16_t>(indexPort + 1));
}

TEST(CmosTest, UpdateInProgressOnlyInTheWindowBeforeEachSecond) {
    sim::Board board;
    board.cmos.registers = {{0x00, 0x59}, {0x02, 0x59}, {0x04, 0x23}}; // 23:59:59 in BCD
    SimPcRig sim(board);
    sim::SimMachine& m = sim.machine();
    struct Case {
        uint64_t at; // machine time in microseconds
        bool busy;
    } cases[] = {{0, false},
                 {sim::Cmos::kSecond - sim::Cmos::kUpdateWindow - 10, false},
                 {sim::Cmos::kSecond - sim::Cmos::kUpdateWindow, true},
                 {sim::Cmos::kSecond - 3, true},
                 {sim::Cmos::kSecond, false}};
    for (const Case& c : cases) {
        sim.pc->Time().Set(c.at);
        // the index write takes one microsecond; the data read sees the time after it
        EXPECT_EQ((ReadCmos(m, 0x70, 0x0A) & 0x80) != 0, c.busy) << c.at;
    }
    EXPECT_EQ(ReadCmos(m, 0x70, 0x0A) & 0x7F, 0x26);
    EXPECT_EQ(ReadCmos(m, 0x70, 0x00), 0x00) << "the update advanced the seconds";
    EXPECT_EQ(ReadCmos(m, 0x70, 0x02), 0x00);
    EXPECT_EQ(ReadCmos(m, 0x70, 0x04), 0x00);
}

// The chip alone on a clock that stands still while it is accessed: the
// flag is set from exactly kUpdateWindow before each second's end.
TEST(CmosTest, UpdateInProgressFromTheWindowsFirstMicrosecond) {
    sim::Timebase time;
    sim::Cmos cmos(sim::CmosConfig{}, time);
    struct Case {
        uint64_t at;
        bool busy;
    } cases[] = {{sim::Cmos::kSecond - sim::Cmos::kUpdateWindow - 1, false},
                 {sim::Cmos::kSecond - sim::Cmos::kUpdateWindow, true},
                 {sim::Cmos::kSecond - 1, true},
                 {sim::Cmos::kSecond, false},
                 {2 * sim::Cmos::kSecond - sim::Cmos::kUpdateWindow - 1, false},
                 {2 * sim::Cmos::kSecond - sim::Cmos::kUpdateWindow, true}};
    for (const Case& c : cases) {
        time.Set(c.at);
        uint32_t value = 0;
        ASSERT_TRUE(cmos.Out(0x70, 1, sim::Cmos::StatusA));
        ASSERT_TRUE(cmos.In(0x71, 1, value));
        EXPECT_EQ((value & sim::Cmos::kUpdateInProgress) != 0, c.busy) << c.at;
        EXPECT_EQ(cmos.UpdateInProgress(), c.busy) << c.at;
    }
}

TEST(CmosTest, PollingForTheEndOfAnUpdateTerminates) {
    SimPcRig sim;
    sim::SimMachine& m = sim.machine();
    sim.pc->Time().Set(sim::Cmos::kSecond - sim::Cmos::kUpdateWindow);
    int reads = 0;
    while ((ReadCmos(m, 0x70, 0x0A) & 0x80) != 0) ++reads;
    EXPECT_GT(reads, 1000);
    EXPECT_LT(reads, 1200);
}

TEST(CmosTest, BoardCanHoldTheFlagForever) {
    sim::Board board;
    board.cmos.updateStuck = true;
    SimPcRig sim(board);
    for (uint64_t at : {0ull, 500000ull, 999999ull, 5000000ull}) {
        sim.pc->Time().Set(at);
        EXPECT_EQ(ReadCmos(sim.machine(), 0x70, 0x0A) & 0x80, 0x80) << at;
    }
}

TEST(CmosTest, RegistersAndUpperBanks) {
    struct Case {
        uint16_t bank;  // board's upper bank port
        uint16_t probe; // port pair probed
        bool holds;     // register 90h keeps what was written
    } cases[] = {{0x72, 0x72, true}, {0x72, 0x74, false}, {0x74, 0x74, true}, {0x74, 0x72, false}, {0, 0x72, false}};
    for (const Case& c : cases) {
        sim::Board board;
        board.cmos.upperBankPort = c.bank;
        board.cmos.registers = {{0x90, 0x5A}, {0x10, 0x03}};
        SimPcRig sim(board);
        sim::SimMachine& m = sim.machine();
        m.Out8(c.probe, 0x90);
        m.Out8(static_cast<uint16_t>(c.probe + 1), 0x69);
        EXPECT_EQ(ReadCmos(m, c.probe, 0x90) == 0x69, c.holds) << std::hex << c.bank << " " << c.probe;
        EXPECT_EQ(ReadCmos(m, 0x70, 0x10), 0x03);
        EXPECT_EQ(ReadCmos(m, 0x70, 0x90), 0x03) << "bit 7 of the index is the NMI mask";
    }
}

TEST(CmosTest, StatusRegistersDAndTheFlagAreReadOnly) {
    SimPcRig sim;
    sim::SimMachine& m = sim.machine();
    m.Out8(0x70, 0x0D);
    m.Out8(0x71, 0x00);
    EXPECT_EQ(ReadCmos(m, 0x70, 0x0D), 0x80);
    sim.pc->Time().Set(0);
    m.Out8(0x70, 0x0A);
    m.Out8(0x71, 0xA6);
    EXPECT_EQ(ReadCmos(m, 0x70, 0x0A), 0x26);
}

} // namespace
