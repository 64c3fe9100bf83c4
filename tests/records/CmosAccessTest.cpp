// CmosAccess on the simulated PC: the upper bank probe, routing, the
// update-cycle guard and its bound, checksum words and bit fields.
#include <gtest/gtest.h>

#include <vector>

#include "hw/HwRig.h"
#include "records/CmosAccess.h"

namespace {

using sim::AccessKind;

// Upper bank port 0 means no upper bank. Register 90h is preset to 5Ah so the tests can see
// whether the probe restores it and whether bank reads reach it.
sim::Board CmosBoard(uint16_t upperBankPort, bool stuck = false) {
    sim::Board board;
    board.cmos.upperBankPort = upperBankPort;
    board.cmos.updateStuck = stuck;
    board.cmos.registers[0x90] = 0x5A;
    return board;
}

// Checksum words are stored high byte first: SetWord(2Eh, 12FFh) puts 12h in 2Eh and FFh in 2Fh,
// and Word reads them back the same way.
struct CmosRig : HwRig {
    explicit CmosRig(const sim::Board& board) : HwRig(board) {}
    sim::Cmos& Chip() { return pc->CmosRtc(); }
    void SetWord(uint8_t reg, uint16_t word) {
        Chip().SetRegister(reg, static_cast<uint8_t>(word >> 8));
        Chip().SetRegister(static_cast<uint8_t>(reg + 1), static_cast<uint8_t>(word));
    }
    uint16_t Word(uint8_t reg) {
        return static_cast<uint16_t>(Chip().Register(reg) << 8 | Chip().Register(static_cast<uint8_t>(reg + 1)));
    }
};

// Collects, in order, the values written by OUT instructions to one port in a trace.
std::vector<uint32_t> ValuesOut(const std::vector<sim::AccessRecord>& records, uint16_t port) {
    std::vector<uint32_t> values;
    for (const auto& r : records)
        if (IsPortOut(r, port)) values.push_back(r.value);
    return values;
}

// The three cases are a bank at 72h, a bank at 74h, and no bank at all.
TEST(CmosAccessTest, ProbeFindsTheBankAndRestoresRegister90h) {
    struct Case {
        uint16_t port;
        uint16_t bank;
    };
    for (const Case c : {Case{0x72, 1}, Case{0x74, 2}, Case{0, 0}}) {
        CmosRig rig(CmosBoard(c.port));
        CmosAccess* cmos = nullptr;
        auto records = rig.Traced([&] { cmos = Create<CmosAccess>(); });
        ASSERT_NE(cmos, nullptr);
        EXPECT_EQ(cmos->UpperBank, c.bank) << c.port;
        // Register 90h exists only behind a bank, so it is checked only when the board has one.
        if (c.port != 0) {
            EXPECT_EQ(rig.Chip().Register(0x90), 0x5A) << c.port;
        }
        // 72h/73h are always probed first: 69h, then the earlier byte back.
        EXPECT_EQ(ValuesOut(records, 0x73), (std::vector<uint32_t>{0x69, c.port == 0x72 ? 0x5Au : 0xFFu}));
        // The 74h/75h pair is probed only when 72h gave no bank. Where no bank answers, the byte
        // written back is FFh, the value read there before the probe.
        const std::vector<uint32_t> second =
            c.bank == 1 ? std::vector<uint32_t>{} : std::vector<uint32_t>{0x69, c.port == 0x74 ? 0x5Au : 0xFFu};
        EXPECT_EQ(ValuesOut(records, 0x75), second) << c.port;
        Destroy(cmos);
    }
}

// Status register A reading "update in progress" for ever must not hold
// creation or a stable access.
TEST(CmosAccessTest, StuckUpdateFlagEndsTheWaits) {
    CmosRig rig(CmosBoard(0x72, true));
    // The start time bounds the whole test: even with the update flag stuck, creation and the
    // accesses must finish within one simulated second.
    const uint64_t before = rig.pc->Time().Microseconds();
    CmosAccess* cmos = nullptr;
    auto records = rig.Traced([&] { cmos = Create<CmosAccess>(); });
    ASSERT_NE(cmos, nullptr);
    // With the flag stuck the probe gives up without writing 73h, so no bank is found.
    EXPECT_EQ(cmos->UpperBank, 0);
    EXPECT_TRUE(ValuesOut(records, 0x73).empty()); // nothing written to a register it could not save
    EXPECT_EQ(rig.Chip().Register(0x90), 0x5A);
    rig.Chip().SetRegister(0x10, 0x42);
    // A read that cannot find a stable moment returns FFh, and a write returns false and leaves
    // the register unchanged.
    EXPECT_EQ(cmos->ReadRtc(0x10), 0xFF);
    EXPECT_FALSE(cmos->WriteRtc(0x10, 0x43));
    EXPECT_EQ(rig.Chip().Register(0x10), 0x42);
    EXPECT_LT(rig.pc->Time().Microseconds() - before, 1000000u);
    Destroy(cmos);
}

TEST(CmosAccessTest, StableReadWaitsOutAnUpdate) {
    CmosRig rig(CmosBoard(0));
    CmosAccess cmos;
    // The clock is set 1000 µs before kSecond, inside the update window, so the read must wait
    // until the clock passes kSecond.
    rig.pc->Time().Set(sim::Cmos::kSecond - 1000); // inside the update window
    rig.Chip().SetRegister(0x12, 0x34);
    EXPECT_EQ(cmos.ReadRtc(0x12), 0x34);
    EXPECT_GE(rig.pc->Time().Microseconds(), sim::Cmos::kSecond);
    EXPECT_TRUE(cmos.WriteRtc(0x12, 0x56));
    EXPECT_EQ(rig.Chip().Register(0x12), 0x56);
}

// An update that starts during the access repeats it: a write reaches the
// register twice with the same value.
TEST(CmosAccessTest, AccessRepeatsWhenAnUpdateBeganDuringIt) {
    CmosRig rig(CmosBoard(0));
    CmosAccess cmos;
    // Starting the writes 1 to 8 µs before the update window lets some of them straddle the
    // window's start. Each write must reach port 71h once or twice, always with 77h, and at least
    // one of the eight must be repeated.
    const uint64_t windowStart = 2 * sim::Cmos::kSecond - sim::Cmos::kUpdateWindow;
    size_t repeated = 0;
    for (uint64_t early = 1; early <= 8; ++early) {
        rig.pc->Time().Set(windowStart - early);
        auto records = rig.Traced([&] { EXPECT_TRUE(cmos.WriteRtc(0x20, 0x77)); });
        std::vector<uint32_t> writes = ValuesOut(records, 0x71);
        ASSERT_GE(writes.size(), 1u);
        ASSERT_LE(writes.size(), 2u);
        for (uint32_t v : writes) EXPECT_EQ(v, 0x77u);
        repeated += writes.size() == 2;
    }
    EXPECT_GT(repeated, 0u);
}

// Registers below 80h go through 70h/71h and 90h goes through the bank's own port pair. With no
// bank, ReadCmos still selects register 90h through 70h, but WriteCmos makes no access at all. A
// read is exactly one index OUT followed by one data IN at the next port.
TEST(CmosAccessTest, RoutingByRegisterAndBank) {
    struct Case {
        uint16_t boardPort;
        uint8_t reg;
        uint16_t indexPort; // where ReadCmos selects
        bool writeReaches;  // WriteCmos makes an access
    };
    const Case cases[] = {
        {0x72, 0x10, 0x70, true}, {0x72, 0x90, 0x72, true}, {0x74, 0x90, 0x74, true},
        {0x74, 0x7F, 0x70, true}, {0, 0x90, 0x70, false},
    };
    for (const Case& c : cases) {
        CmosRig rig(CmosBoard(c.boardPort));
        CmosAccess cmos;
        auto records = rig.Traced([&] { cmos.ReadCmos(c.reg); });
        ASSERT_EQ(records.size(), 2u);
        EXPECT_TRUE(IsPortOut(records[0], c.indexPort)) << std::hex << c.boardPort << " " << +c.reg;
        EXPECT_EQ(records[0].value, c.reg); // the full register number, bit 7 included
        EXPECT_TRUE(IsPortIn(records[1], static_cast<uint16_t>(c.indexPort + 1)));
        records = rig.Traced([&] { cmos.WriteCmos(c.reg, 0x3C); });
        EXPECT_EQ(records.size(), c.writeReaches ? 2u : 0u);
        if (c.writeReaches) {
            EXPECT_EQ(rig.Chip().Register(c.reg), 0x3C);
        }
    }
    // A read of 90h through the 72h bank must return the preset 5Ah.
    CmosRig rig(CmosBoard(0x72));
    CmosAccess cmos;
    EXPECT_EQ(cmos.ReadCmos(0x90), 0x5A);
}

TEST(CmosAccessTest, ChecksumWordsAreHighByteFirst) {
    CmosRig rig(CmosBoard(0));
    CmosAccess cmos;
    auto records = rig.Traced([&] { cmos.WriteChecksum2E(0xABCD); });
    // For a checksum word, the high byte goes first: register 2Eh gets ABh, then 2Fh gets CDh.
    EXPECT_EQ(ValuesOut(records, 0x70), (std::vector<uint32_t>{0x2E, 0x2F}));
    EXPECT_EQ(ValuesOut(records, 0x71), (std::vector<uint32_t>{0xAB, 0xCD}));
    EXPECT_EQ(cmos.ReadChecksum2E(), 0xABCD);
    cmos.WriteChecksum3E(0x1234);
    EXPECT_EQ(rig.Chip().Register(0x3E), 0x12);
    EXPECT_EQ(rig.Chip().Register(0x3F), 0x34);
    EXPECT_EQ(cmos.ReadChecksum3E(), 0x1234);
}

// The covering word moves by value minus old, modulo 65536. For example, 12FFh + 2 carries to
// 1301h, and 0001h - 2 wraps to FFFFh. Registers 10h and 2Dh move the word at 2Eh, while 40h and
// 90h move the word at 3Eh. An unchanged value still counts as written. A bank register with no
// bank is refused, and both words stay as they were.
TEST(CmosAccessTest, WriteWithChecksumMovesTheCoveringWordByTheDifference) {
    struct Case {
        const char* what;
        uint16_t bankPort;
        uint8_t reg, old, value;
        uint16_t word2E, word3E; // before
        uint16_t after2E, after3E;
        bool written;
    };
    const Case cases[] = {
        {"carry from 2Fh into 2Eh", 0, 0x10, 0x03, 0x05, 0x12FF, 0x4000, 0x1301, 0x4000, true},
        {"borrow wraps", 0, 0x10, 0x05, 0x03, 0x0001, 0x4000, 0xFFFF, 0x4000, true},
        {"unchanged value", 0, 0x2D, 0x07, 0x07, 0x1111, 0x2222, 0x1111, 0x2222, true},
        {"register 40h", 0, 0x40, 0x03, 0x05, 0x1111, 0x20FF, 0x1111, 0x2101, true},
        {"upper bank register", 0x72, 0x90, 0x10, 0x30, 0x1111, 0x2000, 0x1111, 0x2020, true},
        {"upper register without a bank", 0, 0x90, 0x10, 0x30, 0x1111, 0x2000, 0x1111, 0x2000, false},
    };
    for (const Case& c : cases) {
        CmosRig rig(CmosBoard(c.bankPort));
        CmosAccess cmos;
        rig.Chip().SetRegister(c.reg, c.old);
        rig.SetWord(0x2E, c.word2E);
        rig.SetWord(0x3E, c.word3E);
        EXPECT_EQ(cmos.WriteWithChecksum(c.reg, c.value), c.written) << c.what;
        EXPECT_EQ(rig.Chip().Register(c.reg), c.written ? c.value : c.old) << c.what;
        EXPECT_EQ(rig.Word(0x2E), c.after2E) << c.what;
        EXPECT_EQ(rig.Word(0x3E), c.after3E) << c.what;
    }
}

// Register 2Eh is itself covered by the word at 3Eh. Writing 15h over 12h changes the 2Eh word to
// 1500h and moves the 3Eh word by 3, from 0100h to 0103h.
TEST(CmosAccessTest, WritingRegister2EhAdjustsTheWordAt3Eh) {
    CmosRig rig(CmosBoard(0));
    CmosAccess cmos;
    rig.SetWord(0x2E, 0x1200);
    rig.SetWord(0x3E, 0x0100);
    EXPECT_TRUE(cmos.WriteWithChecksum(0x2E, 0x15));
    EXPECT_EQ(rig.Word(0x2E), 0x1500);
    EXPECT_EQ(rig.Word(0x3E), 0x0103);
}

// Shift is the position of the lowest set bit and shifted is mask >> shift, so 38h gives 3 and
// 07h, and mask 0 gives 0 and 0. The outputs are preset to EEh to show that both are always
// written.
TEST(CmosAccessTest, MaskShiftFindsTheField) {
    struct Case {
        uint8_t mask, shift, shifted;
    };
    const Case cases[] = {{0x38, 3, 0x07}, {0x00, 0, 0x00}, {0x01, 0, 0x01}, {0x80, 7, 0x01}, {0xF0, 4, 0x0F}};
    for (const Case& c : cases) {
        uint8_t shift = 0xEE, shifted = 0xEE;
        CmosAccess::MaskShift(c.mask, shift, shifted);
        EXPECT_EQ(shift, c.shift) << +c.mask;
        EXPECT_EQ(shifted, c.shifted) << +c.mask;
    }
}

// ABh is 1010 1011, so bits 5:3 (mask 38h) hold 101b, which is 5. The value 8 does not fit the
// 3-bit field and is refused. Writing 7 turns ABh into BBh and moves the 2Eh word by 10h, to
// 1010h. Writing 0 turns BBh into 83h and moves the word by -38h, to 0FD8h.
TEST(CmosAccessTest, BitFields) {
    CmosRig rig(CmosBoard(0));
    CmosAccess cmos;
    rig.Chip().SetRegister(0x20, 0xAB); // 1010 1011
    rig.SetWord(0x2E, 0x1000);
    rig.SetWord(0x3E, 0x2000);
    EXPECT_EQ(cmos.ReadBits(0x20, 0x00), 0);
    EXPECT_EQ(cmos.ReadBits(0x20, 0x38), 5);

    EXPECT_FALSE(cmos.WriteBits(0x20, 0x38, 8));
    EXPECT_EQ(rig.Chip().Register(0x20), 0xAB);
    EXPECT_EQ(rig.Word(0x2E), 0x1000);

    EXPECT_TRUE(cmos.WriteBits(0x20, 0x38, 7));
    EXPECT_EQ(rig.Chip().Register(0x20), 0xBB);
    EXPECT_EQ(rig.Word(0x2E), 0x1010);
    EXPECT_TRUE(cmos.WriteBits(0x20, 0x38, 0));
    EXPECT_EQ(rig.Chip().Register(0x20), 0x83);
    EXPECT_EQ(rig.Word(0x2E), 0x0FD8);
    EXPECT_EQ(rig.Word(0x3E), 0x2000);

    EXPECT_FALSE(cmos.WriteBits(0x90, 0x0F, 1)); // no upper bank: dropped
    EXPECT_EQ(rig.Word(0x3E), 0x2000);
}

} // namespace
