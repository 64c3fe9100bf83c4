// PCI configuration space through ports CF8h/CFCh: the address and data
// port of each access, packed function addresses and whole spaces.
#include <gtest/gtest.h>

#include <vector>

#include "HwRig.h"

namespace {

using sim::AccessKind;

TEST(PciTest, ConfigurationAddressAndDataPort) {
    HwRig rig;
    HardwareAccess& hw = *rig.hw;
    struct Case {
        const char* what;
        // A lambda that makes one configuration access on hw, so every width, direction and
        // argument form can go through the same checks.
        std::function<void()> action;
        uint32_t address;
        AccessKind kind;
        uint16_t port;
        uint8_t width;
    };
    const Case cases[] = {
        {"register 41h", [&] { hw.PciRead8(0, 0x1F, 3, 0x41); }, 0x8000FB40u, AccessKind::PortIn, 0xCFD, 8},
        {"register 104h", [&] { hw.PciRead8(1, 2, 3, 0x104); }, 0x81011304u, AccessKind::PortIn, 0xCFC, 8},
        {"register FFFh", [&] { hw.PciRead8(0, 0, 0, 0xFFF); }, 0x8F0000FCu, AccessKind::PortIn, 0xCFF, 8},
        {"16 bits at 2", [&] { hw.PciRead16(0, 0, 0, 2); }, 0x80000000u, AccessKind::PortIn, 0xCFE, 16},
        {"32 bits at 8", [&] { hw.PciRead32(0, 0, 0, 8); }, 0x80000008u, AccessKind::PortIn, 0xCFC, 32},
        {"write 8 at 45h", [&] { hw.PciWrite8(0, 4, 1, 0x45, 1); }, 0x80002144u, AccessKind::PortOut, 0xCFD, 8},
        {"write 16 at 46h", [&] { hw.PciWrite16(0, 4, 1, 0x46, 1); }, 0x80002144u, AccessKind::PortOut, 0xCFE, 16},
        {"write 32 at 40h", [&] { hw.PciWrite32(0, 4, 1, 0x40, 1); }, 0x80002140u, AccessKind::PortOut, 0xCFC, 32},
        {"packed 0209h", [&] { hw.PciRead32(0x0209, 0x10); }, 0x80020910u, AccessKind::PortIn, 0xCFC, 32},
        {"packed write", [&] { hw.PciWrite8(0x0209, 0x13, 1); }, 0x80020910u, AccessKind::PortOut, 0xCFF, 8},
    };
    for (const Case& c : cases) {
        // Only the accesses made inside the action are recorded, so the count of two excludes
        // anything done while the rig was built.
        auto records = rig.Traced(c.action);
        ASSERT_EQ(records.size(), 2u) << c.what;
        EXPECT_TRUE(IsPortOut(records[0], 0xCF8)) << c.what;
        EXPECT_EQ(records[0].width, 32) << c.what;
        EXPECT_EQ(records[0].value, c.address) << c.what;
        EXPECT_EQ(records[1].kind, c.kind) << c.what;
        EXPECT_EQ(records[1].address, c.port) << c.what;
        EXPECT_EQ(records[1].width, c.width) << c.what;
        // The object also keeps the last address and data port it used, and they must agree with
        // what went out on the ports.
        EXPECT_EQ(hw.Cf8Address, c.address) << c.what;
        EXPECT_EQ(hw.Cf8DataPort, c.port) << c.what;
    }
}

// Packed word 0209h puts the bus in the high byte and device<<3 | function in the low byte, so it
// names 2:01.1, the same function as the three-argument calls.
TEST(PciTest, ReadsAndWritesReachTheFunction) {
    sim::Board board;
    board.pci.push_back(PciFunction(2, 1, 0, 0x10EC, 0x0001, 0x020000, true));
    board.pci.push_back(PciFunction(2, 1, 1, 0x10EC, 0x8168, 0x020000));
    HwRig rig(board);
    HardwareAccess& hw = *rig.hw;
    EXPECT_EQ(hw.PciRead32(0x0209, 0), 0x816810ECu);
    EXPECT_EQ(hw.PciRead16(2, 1, 1, 2), 0x8168);
    // Bit 7 of the header type byte at 0Eh is set because the function was built with
    // multiFunction true.
    EXPECT_EQ(hw.PciRead8(2, 1, 0, 0x0E) & 0x80, 0x80);
    // No function is placed at 3:00.0, so the read gets all ones.
    EXPECT_EQ(hw.PciRead32(3, 0, 0, 0), 0xFFFFFFFFu); // absent
    hw.PciWrite32(2, 1, 1, 0x40, 0x11223344);
    hw.PciWrite8(0x0209, 0x41, 0xAA);
    hw.PciWrite16(0x0209, 0x42, 0xBBCC);
    // The byte at 41h and the word at 42h overwrite the top three bytes of 11223344h, and only 44h
    // at 40h is left: BBCCAA44h.
    EXPECT_EQ(hw.PciRead32(2, 1, 1, 0x40), 0xBBCCAA44u);
}

// The two boards differ only in the device ID at 0:18.0, and the register at C001001Fh starts at
// zero. With 1200h the write must land at 104h; with 1201h the bits above FFh are lost and the
// same write lands at 004h.
TEST(PciTest, ExtendedRegistersNeedTheProcessorBit) {
    for (bool extended : {false, true}) {
        sim::Board board;
        board.pci.push_back(PciFunction(0, 0x18, 0, 0x1022, extended ? 0x1200 : 0x1201));
        board.msrs[0xC001001Fu] = 0;
        HwRig rig(board);
        rig.hw->PciWrite32(0, 0x18, 0, 0x104, 0xA5A5A5A5);
        // Reads the simulated function directly rather than through hw, so the check sees where
        // the bytes actually went.
        const uint32_t at104 = rig.pc->Pci().Read(0, 0x18, 0, 0x104, 4);
        const uint32_t at004 = rig.pc->Pci().Read(0, 0x18, 0, 0x004, 4);
        EXPECT_EQ(at104 == 0xA5A5A5A5u, extended);
        EXPECT_EQ(at004 == 0xA5A5A5A5u, !extended);
    }
}

TEST(PciTest, SpacesAreDwordsLittleEndianRegisterZeroFirst) {
    sim::Board board;
    board.pci.push_back(PciFunction(0, 5, 2, 0x8086, 0xA0B1, 0x0C0330));
    board.pci.back().bytes[0xFC] = 0x5A;
    HwRig rig(board);
    HardwareAccess& hw = *rig.hw;
    std::vector<uint8_t> space(256, 0);
    // 0:05.2 is 5<<11 | 2<<8 = 2A00h. The space is read as 64 dwords at registers 0, 4, ..., FCh,
    // each preceded by its own address write.
    auto records = rig.Traced([&] { hw.PciReadSpace256(0, 5, 2, space.data()); });
    std::vector<uint32_t> addresses;
    for (const auto& r : records)
        if (IsPortOut(r, 0xCF8)) addresses.push_back(r.value);
    ASSERT_EQ(addresses.size(), 64u);
    for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(addresses[i], 0x80002A00u + 4 * i);
    // Dword 0 holds vendor 8086h and then device A0B1h, stored low byte first.
    EXPECT_EQ(std::vector<uint8_t>(space.begin(), space.begin() + 4), (std::vector<uint8_t>{0x86, 0x80, 0xB1, 0xA0}));
    EXPECT_EQ(space[0xFC], 0x5A);

    std::vector<uint8_t> packed(256, 0);
    hw.PciReadSpace256(0x002A, packed.data());
    EXPECT_EQ(packed, space);

    std::vector<uint8_t> full(4096, 0);
    hw.PciReadSpace4096(0, 5, 2, full.data());
    EXPECT_TRUE(std::equal(space.begin(), space.end(), full.begin()));

    // Registers 40h-FFh get their own offsets as values, so the dword at 40h reads back as
    // 43424140h. Registers 0-3Fh are written back with the values just read.
    for (size_t i = 0x40; i < 0x100; ++i) space[i] = static_cast<uint8_t>(i);
    hw.PciWriteSpace256(0x002A, space.data());
    EXPECT_EQ(hw.PciRead32(0, 5, 2, 0x40), 0x43424140u);
    records = rig.Traced([&] { hw.PciWriteSpace4096(0, 5, 2, full.data()); });
    addresses.clear();
    for (const auto& r : records)
        if (IsPortOut(r, 0xCF8)) addresses.push_back(r.value);
    ASSERT_EQ(addresses.size(), 1024u);
    // Entry 40h of the 1024 address writes is register 100h, and its bits above FFh show up as
    // 01000000h in the address.
    EXPECT_EQ(addresses[0x40], 0x81002A00u); // register 100h
    EXPECT_EQ(addresses[1023], 0x8F002AFCu); // register FFCh
}

} // namespace
