// Physical memory as the processor sees it: the A20 alias, the ROM area,
// unmapped addresses, and the checked access for loaders.
#include <gtest/gtest.h>

#include "SimPc.h"

namespace {

TEST(PhysicalMemoryTest, ClosedA20GateAliasesBit20) {
    sim::PhysicalMemory memory(64u << 20);
    memory.Write(0x000500, 1, 0x11);
    memory.Write(0x100500, 1, 0x22);  // lands on 000500h while the gate is closed
    EXPECT_EQ(memory.Read(0x000500, 1), 0x22u);
    EXPECT_EQ(memory.Read(0x100500, 1), 0x22u);
    EXPECT_EQ(memory.Read(0x300500, 1), 0x00u);  // 200500h: bit 21 still counts

    memory.SetA20(true);
    memory.Write(0x100500, 1, 0x33);
    struct Case {
        uint32_t address;
        uint32_t expected;
    } cases[] = {{0x000500, 0x22}, {0x100500, 0x33}, {0x300500, 0x00}};
    for (const Case& c : cases) EXPECT_EQ(memory.Read(c.address, 1), c.expected) << std::hex << c.address;
}

TEST(PhysicalMemoryTest, A20GateIsPort92Bit1) {
    SimPc sim;
    sim.pc->Memory().WriteBytes(0x100000, "\x5A", 1);
    EXPECT_FALSE(sim.pc->Memory().A20());
    sim.machine().Out8(0x92, 0x02);
    EXPECT_TRUE(sim.pc->Memory().A20());
    EXPECT_EQ(sim.machine().In8(0x92) & 0x02, 0x02);
    EXPECT_EQ(sim.pc->Memory().Read(0x100000, 1), 0x5Au);
}

TEST(PhysicalMemoryTest, RegionsAndWidths) {
    sim::PhysicalMemory memory(4u << 20);
    memory.SetA20(true);
    const uint8_t rom[] = {0x24, 0x43, 0x4E, 0x31};
    ASSERT_TRUE(memory.WriteBytes(0xF8000, rom, sizeof rom));
    memory.Write(0xF8000, 4, 0);  // the program cannot write the ROM
    memory.Write(0x200000, 4, 0x12345678);
    struct Case {
        uint32_t address;
        unsigned bytes;
        uint32_t expected;
    } cases[] = {
        {0xF8000, 4, 0x314E4324}, {0xF8001, 2, 0x4E43},  {0xE0000, 1, 0xFF},       // ROM, unwritten ROM
        {0xA0000, 4, 0xFFFFFFFF}, {0xDFFFF, 1, 0xFF},    {0x400000, 4, 0xFFFFFFFF},  // hole, beyond RAM
        {0x200000, 4, 0x12345678}, {0x200001, 2, 0x3456}, {0x3FFFFE, 4, 0xFFFF0000}, // RAM, RAM end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(memory.Read(c.address, c.bytes), c.expected) << std::hex << c.address << " width " << c.bytes;
    }
}

TEST(PhysicalMemoryTest, CheckedAccessRefusesWhatIsNotRamOrRom) {
    sim::PhysicalMemory memory(1u << 20);
    uint8_t bytes[8] = {};
    EXPECT_TRUE(memory.ReadBytes(0x9FFF8, bytes, 8));
    EXPECT_FALSE(memory.ReadBytes(0x9FFFC, bytes, 8));      // runs into the hole
    EXPECT_FALSE(memory.WriteBytes(0xFFFFFFFC, bytes, 8));  // would wrap
    EXPECT_FALSE(memory.WriteBytes(0x100000, bytes, 1));    // no RAM above 1 MiB here
    EXPECT_TRUE(memory.WriteBytes(0xFFFF8, bytes, 8));      // the ROM's last bytes
    EXPECT_EQ(memory.RamPointer(0x9FFFF, 2), nullptr);
    EXPECT_NE(memory.RamPointer(0x10000, 0x100), nullptr);
}

TEST(LowMemoryTest, BuffersAreRamTheMachineSees) {
    SimPc sim;
    sim::LowMemoryPool& low = sim.pc->Low();
    platform::LowBuffer a, b, c;
    ASSERT_TRUE(low.Allocate(40, a));
    ASSERT_TRUE(low.Allocate(16, b));
    EXPECT_EQ(a.address % 16, 0u);
    EXPECT_GE(b.address, a.address + 48);
    a.data[0] = 0xC3;
    uint8_t seen = 0;
    ASSERT_TRUE(sim.pc->Memory().ReadBytes(a.address, &seen, 1));
    EXPECT_EQ(seen, 0xC3);

    low.Free(a);
    ASSERT_TRUE(low.Allocate(32, c));  // first fit reuses the freed block
    EXPECT_EQ(c.address, a.address);
    platform::LowBuffer huge;
    EXPECT_FALSE(low.Allocate(0x90000, huge));
    EXPECT_FALSE(low.Allocate(0, huge));
}

} // namespace
