// Memory-mapped configuration space: the dword touched, the byte and half
// chosen by the register's low bits, the discovery of the base, and the
// behaviour without one.
#include <gtest/gtest.h>

#include <vector>

#include "HwRig.h"

namespace {

using sim::AccessKind;

constexpr uint32_t kEcam = 0xE0000000u;

// The function at 0:3.0 is what discovery probes. The one at 1:2.5 gets bytes 44 33 22 11 at 0x40,
// so its dword there reads 0x11223344.
sim::Board EcamBoard(uint32_t base) {
    sim::Board board;
    board.pci.push_back(PciFunction(0, 3, 0, 0x1022, 0x1480, 0x060000));
    sim::PciFunctionConfig nic = PciFunction(1, 2, 5, 0x10EC, 0x8168, 0x020000);
    const uint8_t dword[] = {0x44, 0x33, 0x22, 0x11};
    for (uint16_t i = 0; i < 4; ++i) nic.bytes[static_cast<uint16_t>(0x40 + i)] = dword[i];
    board.pci.push_back(nic);
    board.ecamBase = base;
    return board;
}

// Register offset of bus 1, device 2, function 5 in the window.
constexpr uint32_t kNic = (1u << 20) | (2u << 15) | (5u << 12);

// The byte read is the one at reg & 3. The half at 0x40 is the low 0x3344, while 0x41, 0x42 and
// 0x43 all give the high 0x1122. Each read is one 32-bit access at the aligned dword 0xE0000000 +
// 0x115000 + 0x40, which EcamAddress and EcamByteOffset record.
TEST(EcamTest, ReadsPickTheByteOrHalfOfOneDword) {
    HwRig rig(EcamBoard(kEcam));
    HardwareAccess& hw = *rig.hw;
    struct Case {
        uint16_t reg;
        uint8_t byte;
        uint16_t half;
    };
    const Case cases[] = {{0x40, 0x44, 0x3344}, {0x41, 0x33, 0x1122}, {0x42, 0x22, 0x1122}, {0x43, 0x11, 0x1122}};
    for (const Case& c : cases) {
        EXPECT_EQ(hw.EcamRead8(1, 2, 5, c.reg), c.byte) << c.reg;
        auto records = rig.Traced([&] { EXPECT_EQ(hw.EcamRead16(1, 2, 5, c.reg), c.half) << c.reg; });
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].width, 32);
        EXPECT_EQ(records[0].address, kEcam + kNic + 0x40);
        EXPECT_EQ(hw.EcamRead32(1, 2, 5, c.reg), 0x11223344u) << c.reg;
        EXPECT_EQ(hw.EcamAddress, kEcam + kNic + 0x40);
        EXPECT_EQ(hw.EcamByteOffset, c.reg & 3);
    }
}

// Each case builds a new rig, so writes never add up. Byte at 3 replaces only the top byte:
// 0x9A223344. Halves at 1 and 2 both replace the upper half, giving 0xBEEF3344. Narrow writes take
// two accesses ending in a 32-bit write, and a dword write takes one.
TEST(EcamTest, NarrowWritesReplaceOnlyTheirPart) {
    struct Case {
        const char* what;
        uint16_t reg;
        uint8_t width;
        uint32_t value;
        uint32_t after;
    };
    const Case cases[] = {
        {"byte at 3", 0x43, 8, 0x9A, 0x9A223344u},    {"byte at 0", 0x40, 8, 0x9A, 0x1122339Au},
        {"half at 0", 0x40, 16, 0xBEEF, 0x1122BEEFu}, {"half at 1", 0x41, 16, 0xBEEF, 0xBEEF3344u},
        {"half at 2", 0x42, 16, 0xBEEF, 0xBEEF3344u}, {"dword", 0x42, 32, 0xCAFEF00D, 0xCAFEF00Du},
    };
    for (const Case& c : cases) {
        HwRig rig(EcamBoard(kEcam));
        HardwareAccess& hw = *rig.hw;
        auto records = rig.Traced([&] {
            bool done = c.width == 8    ? hw.EcamWrite8(1, 2, 5, c.reg, static_cast<uint8_t>(c.value))
                        : c.width == 16 ? hw.EcamWrite16(1, 2, 5, c.reg, static_cast<uint16_t>(c.value))
                                        : hw.EcamWrite32(1, 2, 5, c.reg, c.value);
            EXPECT_TRUE(done) << c.what;
        });
        EXPECT_EQ(rig.pc->Pci().Read(1, 2, 5, 0x40, 4), c.after) << c.what;
        ASSERT_FALSE(records.empty());
        const auto& last = records.back();
        EXPECT_EQ(last.kind, AccessKind::MemoryWrite) << c.what;
        EXPECT_EQ(last.width, 32) << c.what;
        EXPECT_EQ(records.size(), c.width == 32 ? 1u : 2u) << c.what;
    }
}

// The first 256 bytes are written back as read. From 0x100 each byte is its offset's low byte, so
// 0xFFC holds FC FD FE FF, read as 0xFFFEFDFC.
TEST(EcamTest, SpacesMatchThePortMechanism) {
    HwRig rig(EcamBoard(kEcam));
    HardwareAccess& hw = *rig.hw;
    std::vector<uint8_t> byPorts(256), byWindow(256), full(4096);
    hw.PciReadSpace256(1, 2, 5, byPorts.data());
    EXPECT_TRUE(hw.EcamReadSpace256(1, 2, 5, byWindow.data()));
    EXPECT_EQ(byWindow, byPorts);
    EXPECT_TRUE(hw.EcamReadSpace4096(1, 2, 5, full.data()));
    EXPECT_TRUE(std::equal(byPorts.begin(), byPorts.end(), full.begin()));
    for (size_t i = 0x100; i < full.size(); ++i) full[i] = static_cast<uint8_t>(i);
    EXPECT_TRUE(hw.EcamWriteSpace4096(1, 2, 5, full.data()));
    EXPECT_EQ(rig.pc->Pci().Read(1, 2, 5, 0xFFC, 4), 0xFFFEFDFCu);
    EXPECT_EQ(rig.pc->Pci().Read(1, 2, 5, 0x100, 4), 0x03020100u);
}

// A probe is a 32-bit read whose low 25 bits equal register 0 of device 3. E0000000h is found on
// the 16th probe and FE000000h on the first. B2000000h is found on the 39th, and 39 is also the
// count when nothing is found. B0000000h is not a candidate, and with no function nothing is
// probed.
TEST(EcamTest, DiscoveryOfTheBase) {
    struct Case {
        const char* what;
        sim::Board board;
        uint8_t found;
        uint32_t base;
        size_t candidates; // reads of the first function's register 0
    };
    sim::Board none;
    sim::Board noWindow = EcamBoard(0xFFFFFFFFu);
    const Case cases[] = {
        {"window at E0000000h", EcamBoard(kEcam), 1, kEcam, 16},
        {"window at FE000000h", EcamBoard(0xFE000000u), 1, 0xFE000000u, 1},
        {"window at B2000000h", EcamBoard(0xB2000000u), 1, 0xB2000000u, 39},
        {"window below the candidates", EcamBoard(0xB0000000u), 0, 0xFFFFFFFFu, 39},
        {"no window", noWindow, 0, 0xFFFFFFFFu, 39},
        {"no function answers", none, 0, 0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases) {
        HwRig rig(c.board, true);
        EXPECT_EQ(rig.hw->EcamFound, c.found) << c.what;
        EXPECT_EQ(rig.hw->EcamBase, c.base) << c.what;
        size_t probes = 0;
        for (const auto& r : rig.pc->Trace().records)
            if (r.kind == AccessKind::MemoryRead && r.width == 32 && (r.address & 0x1FFFFFFu) == (3u << 15)) ++probes;
        EXPECT_EQ(probes, c.candidates) << c.what;
    }
}

// Without a verified base nothing is read or written through the window.
TEST(EcamTest, WithoutABaseReadsGiveAllOnesAndWritesAreRefused) {
    // Neither a missing window nor one at B0000000h gives a base. Reads then return all ones with
    // no access traced, and the space reads fill the buffer with 0xFF. The writes, the space write
    // and the space reads return false, and the dword at 0x40 keeps 0x11223344.
    for (uint32_t window : {0xFFFFFFFFu, 0xB0000000u}) {
        HwRig rig(EcamBoard(window));
        HardwareAccess& hw = *rig.hw;
        ASSERT_EQ(hw.EcamBase, HardwareAccess::NoEcamBase);
        std::vector<uint8_t> space(4096, 0);
        auto records = rig.Traced([&] {
            EXPECT_EQ(hw.EcamRead8(1, 2, 5, 0x40), 0xFF);
            EXPECT_EQ(hw.EcamRead16(1, 2, 5, 0x40), 0xFFFF);
            EXPECT_EQ(hw.EcamRead32(1, 2, 5, 0x40), 0xFFFFFFFFu);
            EXPECT_FALSE(hw.EcamWrite8(1, 2, 5, 0x40, 0));
            EXPECT_FALSE(hw.EcamWrite16(1, 2, 5, 0x40, 0));
            EXPECT_FALSE(hw.EcamWrite32(1, 2, 5, 0x40, 0));
            EXPECT_FALSE(hw.EcamWriteSpace4096(1, 2, 5, space.data()));
            EXPECT_FALSE(hw.EcamReadSpace256(1, 2, 5, space.data()));
            EXPECT_FALSE(hw.EcamReadSpace4096(1, 2, 5, space.data()));
        });
        EXPECT_TRUE(records.empty()) << window;
        EXPECT_EQ(space, std::vector<uint8_t>(4096, 0xFF));
        EXPECT_EQ(rig.pc->Pci().Read(1, 2, 5, 0x40, 4), 0x11223344u);
    }
}

} // namespace
