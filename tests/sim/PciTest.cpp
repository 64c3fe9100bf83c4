// PCI configuration space through the port mechanism and the memory-mapped
// window: every width and offset, absent functions, multi-function devices,
// the extended-register gate and the indexed register pair.
#include <gtest/gtest.h>

#include "SimPcRig.h"
#include "sim/devices/IndexedPairFunction.h"

namespace {

// Base of the memory-mapped configuration window for bus 0. Each function owns 4 KiB at base +
// device × 8000h + function × 1000h, which is how EcamRead forms its addresses.
constexpr uint32_t kEcam = 0xE0000000u;
// The board holds this MSR at 0, so the port mechanism cannot reach registers above FFh until a
// test sets bit 46 of it.
constexpr uint32_t kGateMsr = 0xC001001Fu;

// Bus 0 as the tests see it. A host bridge is left at the default device and function, which the
// tests read as 0:0.0. Device 1Fh has functions 0 and 3 only, leaving gaps. Device 18h has
// functions 0 and 2, and the indexed register pair is reached through function 2.
sim::Board PciBoard() {
    sim::Board board;
    board.ecamBase = kEcam;
    board.msrs[kGateMsr] = 0;
    sim::PciFunctionConfig host;
    host.vendorId = 0x8086;
    host.deviceId = 0x1234;
    host.classCode = 0x06;
    host.revision = 0x05;
    // Offset-to-byte map. The four bytes at 40h read as the dword 44332211h. Offset 104h lies past
    // the first 256 bytes, so ports reach it only while the MSR gate is open.
    host.bytes = {{0x40, 0x11}, {0x41, 0x22}, {0x42, 0x33}, {0x43, 0x44}, {0x104, 0xA5}};
    board.pci.push_back(host);
    for (uint8_t fn : {0, 3}) { // device 1Fh: functions 0 and 3
        sim::PciFunctionConfig f;
        f.device = 0x1F;
        f.function = fn;
        f.vendorId = 0x8086;
        f.deviceId = static_cast<uint16_t>(0x3A00 + fn);
        f.multiFunction = true;
        board.pci.push_back(f);
    }
    sim::PciFunctionConfig northbridge;
    northbridge.device = 0x18;
    northbridge.vendorId = 0x1022;
    northbridge.deviceId = 0x1200;
    northbridge.multiFunction = true;
    board.pci.push_back(northbridge);
    // Copied from the northbridge so that the multi-function flag carries over; only the function
    // number and device ID then change.
    sim::PciFunctionConfig pair = northbridge;
    pair.device = 0x18;
    pair.function = 2;
    pair.vendorId = 0x1022;
    pair.deviceId = 0x1202;
    board.pci.push_back(pair);
    // The index register is at 98h and the data register at 9Ch. After an index write, bit 31
    // (done) stays clear for two reads and shows on the third.
    board.indexedPair.reg = 0x98;
    board.indexedPair.busyReads = 2;
    board.indexedPair.registers[0x10] = 0xDEADBEEF;
    return board;
}

uint32_t PortRead(sim::SimMachine& m, uint8_t dev, uint8_t fn, uint16_t reg, unsigned bytes) {
    // Builds CONFIG_ADDRESS. Bit 31 enables. Register bits 11:8 go to bits 27:24, the device to
    // 15:11, the function to 10:8 and the dword-aligned register to 7:2. The bus stays 0. For
    // register 104h of 0:0.0 this gives 81000004h.
    m.Out32(0xCF8, 0x80000000u | ((reg >> 8 & 0xFu) << 24) | dev << 11 | fn << 8 | (reg & 0xFCu));
    // The low two register bits pick the data port within CFCh–CFFh, so register 43h is read at
    // CFFh.
    uint16_t port = static_cast<uint16_t>(0xCFC + (reg & 3));
    // Any width other than 1 or 2 reads a dword.
    return bytes == 1 ? m.In8(port) : bytes == 2 ? m.In16(port) : m.In32(port);
}

uint32_t EcamRead(sim::SimMachine& m, uint8_t dev, uint8_t fn, uint16_t reg, unsigned bytes) {
    // Example: device 18h, function 2, register 98h gives E00C2098h. The read goes through FS,
    // which the fixture loads so that offsets this high are reachable.
    uint32_t at = kEcam + (dev << 15) + (fn << 12) + reg;
    return bytes == 1 ? m.ReadFs8(at) : bytes == 2 ? m.ReadFs16(at) : m.ReadFs32(at);
}

class PciTest : public ::testing::Test {
protected:
    // FS is loaded in protected mode and kept after the return to real mode, so FS-relative reads
    // can reach the window far above 1 MiB. Interrupts are off for the whole switch.
    PciTest() : sim(PciBoard()) {
        // flat addressing without the set-up: a flat FS is all the window needs
        sim.pc->Cpu().SetInterruptFlag(false);
        // CR0 bit 0 turns protected mode on, so the segment load below takes its descriptor from
        // the table instead of forming a real-mode base.
        sim.pc->Cpu().WriteCr0(1);
        sim.pc->Memory().WriteBytes(0x10000, "\0\0\0\0\0\0\0\0\xFF\xFF\0\0\0\x92\xCF\0", 16);
        // A limit of 15 covers the two 8-byte entries written above, and selector 8 picks the
        // second.
        sim.pc->Cpu().LoadGdt(15, 0x10000);
        sim.pc->Cpu().LoadFs(8);
        // Back to real mode. FS keeps the descriptor it was loaded with, which is what EcamRead
        // depends on.
        sim.pc->Cpu().WriteCr0(0);
    }
    SimPcRig sim;
};

// Every width is tried at every offset where it fits in the dword. For example, width 2 at 41h
// expects 3322h from bytes 22h and 33h. Ports and window must agree on each one.
TEST_F(PciTest, EveryWidthAndOffsetThroughBothMechanisms) {
    const uint8_t dword40[] = {0x11, 0x22, 0x33, 0x44};
    for (unsigned bytes : {1u, 2u, 4u}) {
        for (unsigned offset = 0; offset + bytes <= 4; ++offset) {
            uint32_t expected = 0;
            for (unsigned i = 0; i < bytes; ++i) expected |= static_cast<uint32_t>(dword40[offset + i]) << (8 * i);
            uint16_t reg = static_cast<uint16_t>(0x40 + offset);
            EXPECT_EQ(PortRead(sim.machine(), 0, 0, reg, bytes), expected) << "port, width " << bytes << " at " << reg;
            EXPECT_EQ(EcamRead(sim.machine(), 0, 0, reg, bytes), expected)
                << "window, width " << bytes << " at " << reg;
        }
    }
    // Dword 0 holds the device ID above the vendor ID.
    EXPECT_EQ(PortRead(sim.machine(), 0, 0, 0, 4), 0x12348086u);
    // In dword 8 the class code 06h is the top byte and revision 05h the bottom byte. The two
    // bytes between are not configured and read 0.
    EXPECT_EQ(EcamRead(sim.machine(), 0, 0, 8, 4), 0x06000005u);
    // A word at CFFh reaches past the data ports: its upper byte floats.
    EXPECT_EQ(PortRead(sim.machine(), 0, 0, 0x43, 2), 0xFF44u);
}

TEST_F(PciTest, WritesAndReadOnlyRegisters) {
    sim::SimMachine& m = sim.machine();
    // The address is set once for dword 40h. The byte write to CFEh then lands at offset 42h and
    // turns 33h into 99h.
    m.Out32(0xCF8, 0x80000040u);
    m.Out8(0xCFE, 0x99);
    EXPECT_EQ(EcamRead(m, 0, 0, 0x40, 4), 0x44992211u);
    m.WriteFs16(kEcam + 0x00, 0xFFFF); // vendor ID is read-only
    // No bytes were configured at 44h, yet a write there is kept and reads back through the ports.
    m.WriteFs32(kEcam + 0x44, 0x01020304);
    EXPECT_EQ(PortRead(m, 0, 0, 0, 4), 0x12348086u);
    EXPECT_EQ(PortRead(m, 0, 0, 0x44, 4), 0x01020304u);
}

TEST_F(PciTest, AbsentFunctionsAndDisabledAddressReadAllOnes) {
    sim::SimMachine& m = sim.machine();
    // Each of these reads all ones at any width: an absent device, an absent function of a present
    // device, and an absent function read through the window.
    EXPECT_EQ(PortRead(m, 5, 0, 0, 4), 0xFFFFFFFFu);
    EXPECT_EQ(PortRead(m, 0x1F, 1, 0, 2), 0xFFFFu);
    EXPECT_EQ(EcamRead(m, 0x1F, 7, 0, 4), 0xFFFFFFFFu);
    m.Out32(0xCF8, 0x00000000u); // enable bit clear
    // With the enable bit clear the data port reads all ones, while the address register reads
    // back exactly what was written.
    EXPECT_EQ(m.In32(0xCFC), 0xFFFFFFFFu);
    EXPECT_EQ(m.In32(0xCF8), 0u);
}

// Enumerates the way firmware does. Devices whose function 0 is absent are skipped. Functions 1–7
// are probed only when bit 7 of the header-type byte at 0Eh is set.
TEST_F(PciTest, MultiFunctionEnumeration) {
    std::vector<std::pair<int, int>> found;
    for (uint8_t dev = 0; dev < 32; ++dev) {
        if (PortRead(sim.machine(), dev, 0, 0, 4) == 0xFFFFFFFFu) continue;
        bool multi = (PortRead(sim.machine(), dev, 0, 0x0E, 1) & 0x80) != 0;
        for (uint8_t fn = 0; fn < (multi ? 8 : 1); ++fn) {
            if (PortRead(sim.machine(), dev, fn, 0, 4) != 0xFFFFFFFFu) found.emplace_back(dev, fn);
        }
    }
    // Device 0 is not multi-function, so only its function 0 is tried. The order follows the
    // loops: device first, then function.
    std::vector<std::pair<int, int>> expected = {{0, 0}, {0x18, 0}, {0x18, 2}, {0x1F, 0}, {0x1F, 3}};
    EXPECT_EQ(found, expected);
}

TEST_F(PciTest, ExtendedRegisterBitsNeedTheProcessorBit) {
    sim::SimMachine& m = sim.machine();
    EXPECT_EQ(PortRead(m, 0, 0, 0x104, 1), 0x00u) << "without the bit, register 04h is read";
    // Only bit 46 is written. This opens the port path to extended registers; the window does not
    // depend on it.
    m.WriteMsr(kGateMsr, 1ull << 46);
    EXPECT_EQ(PortRead(m, 0, 0, 0x104, 1), 0xA5u);
    EXPECT_EQ(EcamRead(m, 0, 0, 0x104, 1), 0xA5u) << "the window always reaches extended registers";
}

TEST_F(PciTest, IndexedPairSetsItsDoneFlagAfterTheBoardsReads) {
    sim::SimMachine& m = sim.machine();
    // Writes a whole dword to one register of function 18h:2 through the ports.
    auto write32 = [&](uint16_t reg, uint32_t value) {
        m.Out32(0xCF8, 0x80000000u | 0x18 << 11 | 2 << 8 | reg);
        m.Out32(0xCFC, value);
    };
    // Selecting index 10h starts the busy count. Two reads show the bare index and the third adds
    // bit 31; after that, 9Ch yields the selected register.
    write32(0x98, 0x10);
    EXPECT_EQ(PortRead(m, 0x18, 2, 0x98, 4), 0x10u);
    EXPECT_EQ(PortRead(m, 0x18, 2, 0x98, 4), 0x10u);
    EXPECT_EQ(PortRead(m, 0x18, 2, 0x98, 4), 0x80000010u);
    EXPECT_EQ(PortRead(m, 0x18, 2, 0x9C, 4), 0xDEADBEEFu);

    write32(0x9C, 0x0BADCAFE);
    // Index 20h with bit 30 set stores the value already in 9Ch into register 20h. The board
    // reports it done after the same two busy reads.
    write32(0x98, 0x40000020);
    int polls = 0;
    while ((PortRead(m, 0x18, 2, 0x98, 4) & 0x80000000u) == 0 && polls < 10) ++polls;
    EXPECT_EQ(polls, 2);
    // Find takes bus, device and function. The cast succeeds only for the pair's own function
    // type, whose registers can then be read directly.
    auto* pair = dynamic_cast<sim::IndexedPairFunction*>(sim.pc->Pci().Find(0, 0x18, 2));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->Indexed(0x20), 0x0BADCAFEu);
}

// An ECAM base of FFFFFFFFh leaves no window, so the old base reads as ones in physical memory.
// With neverDone the done bit stays clear on every read; this loop checks 100 of them.
TEST(PciBoardTest, NoWindowWithoutABaseAndAStuckPairNeverFinishes) {
    sim::Board board = PciBoard();
    board.ecamBase = 0xFFFFFFFFu;
    board.indexedPair.neverDone = true;
    SimPcRig sim(board);
    EXPECT_EQ(sim.pc->Memory().Read(kEcam, 4), 0xFFFFFFFFu);
    sim::SimMachine& m = sim.machine();
    m.Out32(0xCF8, 0x80000000u | 0x18 << 11 | 2 << 8 | 0x98);
    m.Out32(0xCFC, 0x10);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(m.In32(0xCFC) & 0x80000000u, 0u);
}

} // namespace
