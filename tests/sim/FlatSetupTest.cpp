// The FS segment: real-mode accesses past FFFFh fault until FS was loaded
// in protected mode from a descriptor in the loaded table; the limit is the
// one decoded from the descriptor bytes, and it stays in real mode.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "SimPcRig.h"

namespace {

// Three 8-byte descriptors: null, a 16-bit code segment, and a data segment with limit FFFFFh,
// access 92h and flags CFh, which make it 4 GiB and page-granular; selector 10h picks the third.
const uint8_t kFlatTable[24] = {0,    0,    0, 0, 0, 0,    0,    0,  // null
                                0xFF, 0xFF, 0, 0, 0, 0x9A, 0x00, 0,  // 16-bit code
                                0xFF, 0xFF, 0, 0, 0, 0x92, 0xCF, 0}; // 4 GiB data

// The flat set-up step by step, with the table in conventional memory.
void FlatSetUp(SimPcRig& sim, const uint8_t (&table)[24], uint16_t selector = 0x10) {
    platform::LowBuffer buffer;
    ASSERT_TRUE(sim.pc->LowMemory().Allocate(24, buffer));
    std::memcpy(buffer.data, table, 24);
    // The GDTR image is a 16-bit limit of 23 (24 bytes minus one) followed by the table's 32-bit
    // linear address, low byte first.
    uint8_t gdtr[6] = {23,
                       0,
                       static_cast<uint8_t>(buffer.address),
                       static_cast<uint8_t>(buffer.address >> 8),
                       static_cast<uint8_t>(buffer.address >> 16),
                       static_cast<uint8_t>(buffer.address >> 24)};
    sim::SimMachine& m = sim.machine();
    m.Out8(0x92, 0x02);
    bool interrupts = m.InterruptFlag();
    // Interrupts go off before PE is set, because the machine faults on protected mode with
    // interrupts on; the earlier state is restored at the end.
    m.SetInterruptFlag(false);
    m.LoadGdt(gdtr);
    m.WriteCr0(m.ReadCr0() | 1);
    m.LoadFs(selector);
    // FS is loaded while PE is set, so its cached limit comes from the descriptor. Once PE is
    // clear, loading 0 changes only the base and keeps that limit.
    m.WriteCr0(m.ReadCr0() & ~1u);
    m.LoadFs(0);
    m.SetInterruptFlag(interrupts);
    // The table can be freed at once, because FS keeps the limit it cached and later accesses
    // never read the table.
    sim.pc->LowMemory().Free(buffer);
}

TEST(FlatSetupTest, AccessAbove64KFaultsBeforeTheSetUp) {
    SimPcRig sim;
    // A byte at FFFFh is inside the real-mode 64 KiB limit, but a word there ends at 10000h and
    // faults.
    EXPECT_EQ(FaultOf([&] { sim.machine().ReadFs8(0xFFFF); }), "");
    EXPECT_NE(FaultOf([&] { sim.machine().ReadFs16(0xFFFF); }).find("outside the FS segment"), std::string::npos);
    EXPECT_NE(FaultOf([&] { sim.machine().WriteFs32(0x100000, 1); }), "");
}

TEST(FlatSetupTest, NoFaultAfterTheSetUpAndFSStaysFlatInRealMode) {
    SimPcRig sim;
    FlatSetUp(sim, kFlatTable);
    EXPECT_EQ(sim.pc->Cpu().Fs().limit, 0xFFFFFFFFu);
    EXPECT_EQ(sim.pc->Cpu().Cr0() & 1, 0u);
    EXPECT_TRUE(sim.machine().InterruptFlag());
    std::string fault = FaultOf([&] {
        sim.machine().WriteFs32(0x1234560, 0xCAFEF00D);
        EXPECT_EQ(sim.machine().ReadFs32(0x1234560), 0xCAFEF00Du);
        EXPECT_EQ(sim.machine().ReadFs8(0xFFFFF), 0xFFu); // the ROM's last byte, not yet written
    });
    EXPECT_EQ(fault, "");
}

TEST(FlatSetupTest, TheLimitComesFromTheDescriptorBytes) {
    struct Case {
        const char* what;
        uint8_t flags;     // byte 6
        uint8_t access;    // byte 5
        uint32_t lastGood; // highest offset of a byte access that must not fault
    } cases[] = {
        {"byte granular 1 MiB", 0x0F, 0x92, 0xFFFFF},
        {"4 KiB granular, limit 0FFFFh", 0x80, 0x92, 0x0FFFFFFF},
        {"4 KiB granular 4 GiB", 0xCF, 0x92, 0xFFFFFFFF},
    };
    // Flags 0Fh are byte-granular with limit FFFFFh. Flags 80h set G with a zero high nibble, so
    // FFFFh pages of 4 KiB end at 0FFFFFFFh. Flags CFh reach FFFFFFFFh.
    for (const Case& c : cases) {
        uint8_t table[24];
        std::memcpy(table, kFlatTable, 24);
        table[16 + 5] = c.access;
        table[16 + 6] = c.flags;
        SimPcRig sim;
        FlatSetUp(sim, table);
        EXPECT_EQ(FaultOf([&] { sim.machine().ReadFs8(c.lastGood); }), "") << c.what;
        // A 4 GiB limit has no byte beyond it to probe, since FFFFFFFFh + 1 wraps to 0.
        if (c.lastGood != 0xFFFFFFFF) {
            EXPECT_NE(FaultOf([&] { sim.machine().ReadFs8(c.lastGood + 1); }), "") << c.what;
        }
    }
}

TEST(FlatSetupTest, MistakesInTheSetUpFault) {
    uint8_t notPresent[24], readOnly[24], expandDown[24];
    for (uint8_t* t : {notPresent, readOnly, expandDown}) std::memcpy(t, kFlatTable, 24);
    // 12h is 92h with the present bit cleared, 90h clears the writable bit, and 96h sets the
    // expand-down bit.
    notPresent[16 + 5] = 0x12;
    readOnly[16 + 5] = 0x90;
    expandDown[16 + 5] = 0x96;
    struct Case {
        const char* what;
        std::function<void(SimPcRig&)> action;
        const char* text;
    } cases[] = {
        {"selector beyond the table", [](SimPcRig& s) { FlatSetUp(s, kFlatTable, 0x18); },
         "beyond the descriptor table"},
        {"descriptor not present", [&](SimPcRig& s) { FlatSetUp(s, notPresent); }, "not-present"},
        {"read-only data segment",
         [&](SimPcRig& s) {
             FlatSetUp(s, readOnly);
             s.machine().WriteFs8(0x100000, 1);
         },
         "read-only"},
        {"expand-down data segment",
         [&](SimPcRig& s) {
             FlatSetUp(s, expandDown);
             s.machine().ReadFs8(0x100000);
         },
         "expand-down"},
        {"paging",
         [](SimPcRig& s) {
             s.machine().SetInterruptFlag(false);
             // 80000011h sets PG together with PE, so the fault names CR0.PG.
             s.machine().WriteCr0(0x80000011);
         },
         "CR0.PG"},
        {"protected mode with interrupts on", [](SimPcRig& s) { s.machine().WriteCr0(s.machine().ReadCr0() | 1); },
         "interrupt"},
        {"access through the null selector",
         [](SimPcRig& s) {
             s.machine().SetInterruptFlag(false);
             s.machine().WriteCr0(1);
             // The null selector is loaded and then used, and the fault text names it.
             s.machine().LoadFs(0);
             s.machine().ReadFs8(0);
         },
         "null selector"},
    };
    // Each case runs on a fresh machine. Selector 18h points past the last descriptor, which sits
    // at 10h in the 24-byte table.
    for (Case& c : cases) {
        SimPcRig sim;
        std::string fault = FaultOf([&] { c.action(sim); });
        EXPECT_NE(fault.find(c.text), std::string::npos) << c.what << ": " << fault;
    }
}

TEST(FlatSetupTest, RealModeLoadSetsTheBaseAndKeepsTheLimit) {
    SimPcRig sim;
    // In real mode a selector of 1234h gives base 12340h, so offset 5 reaches 12345h; the limit
    // stays FFFFh across the load.
    sim.pc->Memory().WriteBytes(0x12345, "\x77", 1);
    sim.machine().LoadFs(0x1234);
    EXPECT_EQ(sim.machine().ReadFs8(5), 0x77);
    EXPECT_EQ(sim.pc->Cpu().Fs().limit, 0xFFFFu);
}

} // namespace
