// Physical memory as the processor sees it: the A20 alias, the ROM area,
// unmapped addresses, and the checked access for loaders.
#include <gtest/gtest.h>

#include <vector>

#include "SimPcRig.h"

namespace {

TEST(PhysicalMemoryTest, ClosedA20GateAliasesBit20) {
    sim::PhysicalMemory memory(64u << 20);
    memory.Write(0x000500, 1, 0x11);
    memory.Write(0x100500, 1, 0x22); // lands on 000500h while the gate is closed
    EXPECT_EQ(memory.Read(0x000500, 1), 0x22u);
    EXPECT_EQ(memory.Read(0x100500, 1), 0x22u);
    EXPECT_EQ(memory.Read(0x300500, 1), 0x00u); // 200500h: bit 21 still counts

    memory.SetA20(true);
    memory.Write(0x100500, 1, 0x33);
    struct Case {
        uint32_t address;
        uint32_t expected;
    } cases[] = {{0x000500, 0x22}, {0x100500, 0x33}, {0x300500, 0x00}};
    for (const Case& c : cases) EXPECT_EQ(memory.Read(c.address, 1), c.expected) << std::hex << c.address;
}

TEST(PhysicalMemoryTest, A20GateIsPort92Bit1) {
    SimPcRig sim;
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
    memory.Write(0xF8000, 4, 0); // the program cannot write the ROM
    memory.Write(0x200000, 4, 0x12345678);
    struct Case {
        uint32_t address;
        unsigned bytes;
        uint32_t expected;
    } cases[] = {
        {0xF8000, 4, 0x314E4324},  {0xF8001, 2, 0x4E43},  {0xE0000, 1, 0xFF},        // ROM, unwritten ROM
        {0xA0000, 4, 0xFFFFFFFF},  {0xDFFFF, 1, 0xFF},    {0x400000, 4, 0xFFFFFFFF}, // hole, beyond RAM
        {0x200000, 4, 0x12345678}, {0x200001, 2, 0x3456}, {0x3FFFFE, 4, 0xFFFF0000}, // RAM, RAM end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(memory.Read(c.address, c.bytes), c.expected) << std::hex << c.address << " width " << c.bytes;
    }
}

// A window answering each byte with its offset's low byte mixed with a tag,
// counting its accesses.
class TaggedWindow : public sim::MemoryWindow {
public:
    explicit TaggedWindow(uint8_t tag) : tag_(tag) {}
    uint32_t Read(uint32_t offset, unsigned bytes) override {
        ++reads;
        uint32_t value = 0;
        for (unsigned i = 0; i < bytes; ++i) value |= uint32_t{Byte(offset + i)} << (8 * i);
        return value;
    }
    void Write(uint32_t, unsigned, uint32_t) override {}
    uint8_t Byte(uint32_t offset) const { return static_cast<uint8_t>(offset ^ tag_); }
    int reads = 0;

private:
    uint8_t tag_;
};

// Reads of single bytes and of blocks, whichever spans the memory keeps
// between accesses, give what each byte's place says: the first window
// mapped over it, else RAM, ROM or FFh, with bit 20 dropped while A20 is
// closed and addresses wrapping at 4 GiB.
TEST(PhysicalMemoryTest, ByteAndBlockReadsFollowEachAddress) {
    const uint32_t ram = 4u << 20;
    sim::PhysicalMemory memory(ram);
    TaggedWindow first(0x5A), second(0xA5);
    memory.Map(0x200000, 0x100, &first);
    memory.Map(0x1FFF00, 0x400, &second); // under the first where they overlap
    std::vector<uint8_t> fill(ram);
    for (size_t i = 0; i < fill.size(); ++i) fill[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    ASSERT_TRUE(memory.WriteBytes(0, fill.data(), 0xA0000));
    ASSERT_TRUE(memory.WriteBytes(0x100000, fill.data() + 0x100000, ram - 0x100000));
    ASSERT_TRUE(memory.WriteBytes(0xE0000, fill.data() + 0xE0000, 0x20000));

    auto expected = [&](uint32_t address, bool a20) -> uint8_t {
        uint32_t at = a20 ? address : address & ~0x100000u;
        if (at >= 0x200000 && at < 0x200100) return first.Byte(at - 0x200000);
        if (at >= 0x1FFF00 && at < 0x200300) return second.Byte(at - 0x1FFF00);
        if (at >= 0xA0000 && at < 0xE0000) return 0xFF;
        return at < ram ? fill[at] : 0xFF;
    };
    struct Case {
        uint32_t start;
        uint32_t count;
    } cases[] = {
        {0x9FFF0, 0x20},  {0xDFFF0, 0x20},  {0xFFFF0, 0x20},     {0x1FFEF0, 0x600},
        {0x2000F0, 0x20}, {0x3FFFF0, 0x20}, {0xFFFFFFF0u, 0x20}, {0x0FFF00, 0x300},
    };
    for (bool a20 : {false, true}) {
        memory.SetA20(a20);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.start << " A20 " << a20);
            std::vector<uint8_t> block(c.count);
            memory.ReadBlock(c.start, block.data(), block.size());
            for (uint32_t k = 0; k < c.count; ++k) {
                ASSERT_EQ(block[k], expected(c.start + k, a20)) << "block byte " << k;
                ASSERT_EQ(memory.Read(c.start + k, 1), expected(c.start + k, a20)) << "byte " << k;
            }
        }
    }
    // A block over a window reads it byte by byte.
    first.reads = 0;
    uint8_t bytes[0x100];
    memory.ReadBlock(0x200000, bytes, sizeof bytes);
    EXPECT_EQ(first.reads, 0x100);
    // A window mapped later takes over from the RAM read just before.
    EXPECT_EQ(memory.Read(0x300000, 1), fill[0x300000]);
    TaggedWindow late(0x33);
    memory.Map(0x300000, 0x10, &late);
    EXPECT_EQ(memory.Read(0x300000, 1), late.Byte(0));
}

TEST(PhysicalMemoryTest, CheckedAccessRefusesWhatIsNotRamOrRom) {
    sim::PhysicalMemory memory(1u << 20);
    uint8_t bytes[8] = {};
    EXPECT_TRUE(memory.ReadBytes(0x9FFF8, bytes, 8));
    EXPECT_FALSE(memory.ReadBytes(0x9FFFC, bytes, 8));     // runs into the hole
    EXPECT_FALSE(memory.WriteBytes(0xFFFFFFFC, bytes, 8)); // would wrap
    EXPECT_FALSE(memory.WriteBytes(0x100000, bytes, 1));   // no RAM above 1 MiB here
    EXPECT_TRUE(memory.WriteBytes(0xFFFF8, bytes, 8));     // the ROM's last bytes
    EXPECT_EQ(memory.RamPointer(0x9FFFF, 2), nullptr);
    EXPECT_NE(memory.RamPointer(0x10000, 0x100), nullptr);
}

TEST(LowMemoryTest, BuffersAreRamTheMachineSees) {
    SimPcRig sim;
    sim::SimLowMemory& low = sim.pc->LowMemory();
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
    ASSERT_TRUE(low.Allocate(32, c)); // first fit reuses the freed block
    EXPECT_EQ(c.address, a.address);
    platform::LowBuffer huge;
    EXPECT_FALSE(low.Allocate(0x90000, huge));
    EXPECT_FALSE(low.Allocate(0, huge));
}

} // namespace
