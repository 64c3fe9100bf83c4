/*
 * Tests AcpiTables, which on creation searches memory for an RSDP and lists the RSDP, the RSDT,
 * the tables it points to and each FACP's FACS and DSDT as address and length entries. Memory
 * comes either from FirmwareRig loading a simulated board, whose layout gives the expected
 * addresses and sizes, or from hand-made bytes from AcpiBytes.h written at fixed addresses. Any
 * memory a test needs is written before Create, since RsdpFound is read straight after it. Entries
 * reads the list back through GetEntry so it can be compared in order, and Destroy frees each
 * object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "AcpiBytes.h"
#include "FirmwareRig.h"
#include "firmware/AcpiTables.h"
#include "firmware/PointerList.h"

namespace {

using Entry = std::pair<uint32_t, uint32_t>; // address, length

// GetEntry fails past the last entry, which ends the loop.
std::vector<Entry> Entries(AcpiTables& tables) {
    std::vector<Entry> entries;
    TableEntry entry;
    for (int16_t i = 0; tables.GetEntry(i, entry); ++i) entries.push_back({entry.Address, entry.Length});
    return entries;
}

// A default board with only the RSDP revision and the SSDT count set.
sim::Board AcpiBoard(uint8_t revision, uint8_t ssdts) {
    sim::Board board;
    sim::AcpiConfig acpi;
    acpi.rsdpRevision = revision;
    acpi.ssdtCount = ssdts;
    board.firmware.acpi = acpi;
    return board;
}

// The size of the image the layout placed at that address; an address with no image fails the test
// and gives 0.
uint32_t SizeAt(const sim::AcpiLayout& layout, uint32_t address) {
    for (const sim::MemoryImage& image : layout.images) {
        if (image.address == address) return static_cast<uint32_t>(image.bytes.size());
    }
    ADD_FAILURE() << "no image at " << std::hex << address;
    return 0;
}

// ---- The simulated firmware's tables ----

struct SimulatedCase {
    uint8_t revision;
    uint8_t ssdts;
};

class AcpiOnSimulatedFirmware : public testing::TestWithParam<SimulatedCase> {};

TEST_P(AcpiOnSimulatedFirmware, ListsTablesInDiscoveryOrder) {
    FirmwareRig rig(AcpiBoard(GetParam().revision, GetParam().ssdts));
    sim::AcpiLayout layout = rig.LoadFirmware();
    AcpiTables* tables = Create<AcpiTables>();
    ASSERT_NE(tables, nullptr);

    // The expected order is the RSDP (20 bytes at revision 0, 36 otherwise), the RSDT, the FACP,
    // then any SSDTs, and last the FACS, always 64 bytes, and the DSDT.
    std::vector<Entry> expected = {{layout.rsdp, GetParam().revision == 0 ? 20u : 36u},
                                   {layout.rsdt, SizeAt(layout, layout.rsdt)},
                                   {layout.facp, SizeAt(layout, layout.facp)}};
    for (uint32_t ssdt : layout.ssdts) expected.push_back({ssdt, SizeAt(layout, ssdt)});
    expected.push_back({layout.facs, 64});
    expected.push_back({layout.dsdt, SizeAt(layout, layout.dsdt)});
    EXPECT_EQ(tables->RsdpFound, 1);
    EXPECT_EQ(Entries(*tables), expected);
    EXPECT_EQ(tables->DsdtAddress, layout.dsdt);
    // No copy exists until CopyTable succeeds.
    EXPECT_EQ(tables->TableCopy, nullptr);
    Destroy(tables);
}

// Revisions 0 and 2 with no SSDTs, plus revision 0 with two SSDTs.
INSTANTIATE_TEST_SUITE_P(Revisions, AcpiOnSimulatedFirmware,
                         testing::Values(SimulatedCase{0, 0}, SimulatedCase{2, 0}, SimulatedCase{0, 2}));

TEST(AcpiTables, FindsCopiesAndPrintsTables) {
    FirmwareRig rig(AcpiBoard(0, 0));
    sim::AcpiLayout layout = rig.LoadFirmware();
    AcpiTables* tables = Create<AcpiTables>();

    TableEntry entry;
    ASSERT_TRUE(tables->FindTable(String("FACP"), entry));
    EXPECT_EQ(entry.Address, layout.facp);
    EXPECT_EQ(entry.Length, 116u);
    // Names match only whole, so a three-letter prefix of FACP finds nothing, and a table that is
    // not listed is not found either.
    EXPECT_FALSE(tables->FindTable(String("FAC"), entry));
    EXPECT_FALSE(tables->FindTable(String("XSDT"), entry));
    // Count() is one past the last index.
    EXPECT_FALSE(tables->GetEntry(tables->Tables->Count(), entry));

    uint32_t length = 0;
    const uint8_t* dsdt = tables->CopyTable(String("DSDT"), &length);
    ASSERT_NE(dsdt, nullptr);
    EXPECT_EQ(Bytes(dsdt, dsdt + length), rig.Read(layout.dsdt, SizeAt(layout, layout.dsdt)));
    const uint8_t* facp = tables->CopyTable(String("FACP"), &length);
    ASSERT_NE(facp, nullptr);
    // CopyTable returns the buffer it keeps in TableCopy, which the next successful copy replaces.
    EXPECT_EQ(tables->TableCopy, facp);
    EXPECT_EQ(Bytes(facp, facp + length), rig.Read(layout.facp, 116));
    EXPECT_EQ(tables->CopyTable(String("NONE"), &length), nullptr);
    EXPECT_EQ(tables->TableCopy, facp); // a failed copy keeps the last one

    tables->PrintTableEntry(String("FACP"), entry);
    char line[64];
    // The 116 bytes print as 00000074.
    std::snprintf(line, sizeof line, "FACP - Address: %08X, Size:00000074\n", layout.facp);
    EXPECT_EQ(rig.out.str(), line);
    Destroy(tables);
}

TEST(AcpiTables, FindsSleepPackagesInTheDsdt) {
    FirmwareRig rig(AcpiBoard(0, 0));
    sim::AcpiLayout layout = rig.LoadFirmware();
    Bytes dsdt = rig.Read(layout.dsdt, SizeAt(layout, layout.dsdt));
    AcpiTables* tables = Create<AcpiTables>();
    for (char state : {'0', '3', '4', '5'}) {
        // Each state's name is followed by 0x12, the AML package opcode, and the two expected
        // values are bytes 8 and 9 from the start of the name.
        Bytes pattern = {'_', 'S', static_cast<uint8_t>(state), '_', 0x12};
        auto at = std::search(dsdt.begin(), dsdt.end(), pattern.begin(), pattern.end());
        ASSERT_NE(at, dsdt.end());
        // Prefilled so that an output left unwritten cannot pass.
        uint8_t out[2] = {0xEE, 0xEE};
        ASSERT_TRUE(tables->FindSleepPackage(state, out)) << state;
        EXPECT_EQ(out[0], at[8]);
        EXPECT_EQ(out[1], at[9]);
    }
    uint8_t out[2];
    // The simulated DSDT holds no _S2_ package.
    EXPECT_FALSE(tables->FindSleepPackage('2', out));
    Destroy(tables);
}

TEST(AcpiTables, FindSsdtsAppendsTheSsdtsOfTheDsdtsCreator) {
    FirmwareRig rig(AcpiBoard(0, 2));
    sim::AcpiLayout layout = rig.LoadFirmware();
    AcpiTables* tables = Create<AcpiTables>();
    std::vector<Entry> before = Entries(*tables);
    // The DSDT's 36-byte header is the reference for which SSDTs count.
    tables->FindSsdts(rig.Read(layout.dsdt, 36).data());

    // The entries from creation stay, and the SSDTs are appended again although they are already
    // listed, so nothing is dropped as a duplicate.
    std::vector<Entry> expected = before;
    for (uint32_t ssdt : layout.ssdts) expected.push_back({ssdt, SizeAt(layout, ssdt)});
    EXPECT_EQ(Entries(*tables), expected);
    Destroy(tables);
}

// ---- Hand-made tables ----

constexpr uint32_t kRsdtAt = 0x200000, kFacpAt = 0x201000, kFacsAt = 0x202000, kDsdtAt = 0x203000;
constexpr uint32_t kOtherFacpAt = 0x204000, kOtherDsdtAt = 0x205000;
constexpr uint32_t kFarRsdtAt = 0x300000; // 64 KiB of zeros follow it

// Bytes written at a memory address before the tables are created.
struct Placed {
    uint32_t address;
    Bytes bytes;
};

// The memory to lay out, the expected RsdpFound, and the expected entries in order.
struct HandMadeCase {
    const char* name;
    std::vector<Placed> memory;
    uint8_t found;
    std::vector<Entry> entries;
};

// Test names show the case, not the bytes of the case object.
void PrintTo(const HandMadeCase& c, std::ostream* os) { *os << c.name; }

// Parameter names come from the case names, which hold only letters and digits, as gtest requires.
std::string HandMadeName(const testing::TestParamInfo<HandMadeCase>& info) { return info.param.name; }

class AcpiOnHandMadeTables : public testing::TestWithParam<HandMadeCase> {};

TEST_P(AcpiOnHandMadeTables, ListsWhatTheBytesHold) {
    FirmwareRig rig;
    for (const Placed& placed : GetParam().memory) rig.Write(placed.address, placed.bytes);
    AcpiTables* tables = Create<AcpiTables>();
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->RsdpFound, GetParam().found);
    EXPECT_EQ(Entries(*tables), GetParam().entries);
    Destroy(tables);
}

// A 36-byte header and 8 body bytes give the 44 used in kFacpTail.
Bytes Dsdt() { return Table("DSDT", Bytes(8, 0)); }
// 64 bytes, with the length byte at offset 4 also set to 64.
Bytes Facs() {
    Bytes facs(64, 0);
    std::memcpy(facs.data(), "FACS", 4);
    facs[4] = 64;
    return facs;
}
// An RSDP at F0000h and a FACP with its FACS and DSDT; the RSDT is the case's.
std::vector<Placed> With(std::vector<Placed> extra) {
    std::vector<Placed> memory = {
        {0xF0000, Rsdp(0, kRsdtAt)}, {kFacpAt, Facp(kFacsAt, kDsdtAt)}, {kFacsAt, Facs()}, {kDsdtAt, Dsdt()}};
    memory.insert(memory.end(), extra.begin(), extra.end());
    return memory;
}
const std::vector<Entry> kFacpTail = {{kFacpAt, 116}, {kFacsAt, 64}, {kDsdtAt, 44}};
// Puts the revision-0 RSDP at F0000h, 20 bytes long, first and the tail last.
std::vector<Entry> Listed(std::vector<Entry> head, const std::vector<Entry>& tail = {}) {
    head.insert(head.begin(), Entry{0xF0000, 20});
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// RSDPs are found only on 16-byte boundaries, so E5020h is found and E5028h is not. A bad checksum
// is skipped for the next good one, and zero pointers are not listed. An RSDT with n pointers is
// 36 + 4n bytes, so three give 48. An RSDT whose length is below its header, 10000h or more, or
// past 4 GiB is listed but not walked; FFFFh still is walked. A header across 4 GiB is listed with
// length 0. A 40-byte FACP's FACS and DSDT are skipped. A table met again is listed but not walked
// again.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcpiOnHandMadeTables,
    testing::Values(
        HandMadeCase{
            "Revision0At20h", {{0xE5020, Rsdp(0, kRsdtAt)}, {kRsdtAt, Rsdt({})}}, 1, {{0xE5020, 20}, {kRsdtAt, 36}}},
        HandMadeCase{"Revision2Length36",
                     {{0xE5020, Rsdp(2, kRsdtAt, true, 36)}, {kRsdtAt, Rsdt({})}},
                     1,
                     {{0xE5020, 36}, {kRsdtAt, 36}}},
        HandMadeCase{"BadChecksumBeforeGoodInOneBlock",
                     {{0xE5010, Rsdp(0, 0x300000, false)}, {0xE5020, Rsdp(0, kRsdtAt)}, {kRsdtAt, Rsdt({})}},
                     1,
                     {{0xE5020, 20}, {kRsdtAt, 36}}},
        HandMadeCase{"OffBoundarySignature", {{0xE5028, Rsdp(0, kRsdtAt)}, {kRsdtAt, Rsdt({})}}, 0, {}},
        HandMadeCase{"OnlyBadChecksums", {{0xE5010, Rsdp(0, kRsdtAt, false)}}, 0, {}},
        HandMadeCase{"ZeroPointersSkipped", With({{kRsdtAt, Rsdt({0, kFacpAt, 0})}}), 1,
                     Listed({{kRsdtAt, 48}}, kFacpTail)},
        HandMadeCase{"TableNamedTwice",
                     With({{kRsdtAt, Rsdt({kFacpAt, kOtherFacpAt})},
                           {kOtherFacpAt, Facp(kFacsAt, kOtherDsdtAt)},
                           {kOtherDsdtAt, Dsdt()}}),
                     1,
                     Listed({{kRsdtAt, 44}, {kFacpAt, 116}, {kOtherFacpAt, 116}},
                            {{kFacsAt, 64}, {kDsdtAt, 44}, {kFacsAt, 64}, {kOtherDsdtAt, 44}})},
        // Corrupt lengths: nothing is read past what the length allows.
        HandMadeCase{"RsdtShorterThanItsHeader", With({{kRsdtAt, Rsdt({kFacpAt}, 20)}}), 1, Listed({{kRsdtAt, 20}})},
        HandMadeCase{"RsdtOf64KiB", With({{kRsdtAt, Rsdt({kFacpAt}, 0x10000)}}), 1, Listed({{kRsdtAt, 0x10000}})},
        // The longest table taken: its pointers behind the first are zero.
        HandMadeCase{"RsdtOfFFFFh",
                     {{0xF0000, Rsdp(0, kFarRsdtAt)},
                      {kFacpAt, Facp(kFacsAt, kDsdtAt)},
                      {kFacsAt, Facs()},
                      {kDsdtAt, Dsdt()},
                      {kFarRsdtAt, Rsdt({kFacpAt}, 0xFFFF)}},
                     1,
                     {{0xF0000, 20}, {kFarRsdtAt, 0xFFFF}, {kFacpAt, 116}, {kFacsAt, 64}, {kDsdtAt, 44}}},
        HandMadeCase{"RsdtLengthPast4GiB", With({{kRsdtAt, Rsdt({kFacpAt}, 0xFFFFFFF0)}}), 1,
                     Listed({{kRsdtAt, 0xFFFFFFF0}})},
        HandMadeCase{"RsdtHeaderAcross4GiB", {{0xF0000, Rsdp(0, 0xFFFFFFF0)}}, 1, Listed({{0xFFFFFFF0, 0}})},
        HandMadeCase{"FacpTooShortForItsDsdtField",
                     With({{kRsdtAt, Rsdt({kFacpAt})}, {kFacpAt, Facp(kFacsAt, kDsdtAt, 0xB2, 40)}}), 1,
                     Listed({{kRsdtAt, 40}, {kFacpAt, 40}})},
        // Tables pointing back at each other end the walk.
        HandMadeCase{"RsdtListingItself", With({{kRsdtAt, Rsdt({kRsdtAt, kFacpAt})}}), 1,
                     Listed({{kRsdtAt, 44}, {kRsdtAt, 44}}, kFacpTail)},
        HandMadeCase{"DsdtFieldNamingTheFacp", With({{kRsdtAt, Rsdt({kFacpAt})}, {kFacpAt, Facp(kFacsAt, kFacpAt)}}), 1,
                     Listed({{kRsdtAt, 40}, {kFacpAt, 116}, {kFacsAt, 64}, {kFacpAt, 116}})}),
    HandMadeName);

// ---- The sleep-state search stays inside the DSDT ----

struct SleepCase {
    const char* name;
    uint32_t patternAt; // offset in the DSDT
    uint32_t dsdtLength;
    bool found;
};

// Test names show the case, not the bytes of the case object.
void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.name; }

class SleepPackageSearch : public testing::TestWithParam<SleepCase> {};

TEST_P(SleepPackageSearch, ConfinedToTheDsdt) {
    FirmwareRig rig;
    const SleepCase& c = GetParam();
    // The pattern and its two value bytes, laid in memory whether or not the
    // DSDT's length covers them.
    Bytes dsdt = Table("DSDT", Bytes(c.patternAt + 16 - 36, 0), c.dsdtLength);
    // The value bytes expected are 0x07 and 0x0B, at offsets 8 and 9.
    const Bytes package = {'_', 'S', '5', '_', 0x12, 0x0A, 0x04, 0x0A, 0x07, 0x0B};
    std::copy(package.begin(), package.end(), dsdt.begin() + c.patternAt);
    rig.Write(0xF0000, Rsdp(0, kRsdtAt));
    rig.Write(kRsdtAt, Rsdt({kFacpAt}));
    rig.Write(kFacpAt, Facp(kFacsAt, kDsdtAt));
    rig.Write(kDsdtAt, dsdt);

    AcpiTables* tables = Create<AcpiTables>();
    uint8_t out[2] = {0, 0};
    EXPECT_EQ(tables->FindSleepPackage('5', out), c.found);
    if (c.found) {
        EXPECT_EQ(out[0], 0x07);
        EXPECT_EQ(out[1], 0x0B);
    }
    Destroy(tables);
}

// With length 400 the last byte is at 399. A pattern at 390 puts the value bytes at 398 and 399
// and is found, while at 391 the second value byte falls at 400 and it is not found. A DSDT of 64
// KiB yields nothing even with the pattern at 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, SleepPackageSearch,
    testing::Values(SleepCase{"Inside", 100, 400, true}, SleepCase{"AcrossAWindowStep", 236, 400, true},
                    SleepCase{"ValueBytesAtTheEnd", 390, 400, true}, SleepCase{"ValueBytesPastTheEnd", 391, 400, false},
                    SleepCase{"PatternPastTheEnd", 400, 400, false}, SleepCase{"DsdtOf64KiB", 100, 0x10000, false}),
    [](const testing::TestParamInfo<SleepCase>& param) { return param.param.name; });

// An SSDT counts as the DSDT's when both its creator ID and its creator
// revision equal the reference header's.
TEST(AcpiTables, FindSsdtsComparesCreatorIdAndRevision) {
    FirmwareRig rig;
    rig.Write(0xF0000, Rsdp(0, kRsdtAt));
    rig.Write(kRsdtAt, Rsdt({kFacpAt}));
    rig.Write(kFacpAt, Facp(kFacsAt, kDsdtAt));
    rig.Write(kFacsAt, Facs());
    const Bytes dsdt = Dsdt(); // creator "TEST", revision 1
    rig.Write(kDsdtAt, dsdt);
    // Same creator ID as the DSDT, but creator revision 2.
    Bytes otherRevision = Table("SSDT", Bytes(4, 0));
    Put32(otherRevision, 32, 2);
    // Creator revision 1, but creator ID TSET.
    Bytes otherCreator = Table("SSDT", Bytes(4, 0));
    std::memcpy(otherCreator.data() + 28, "TSET", 4);
    // The only match, 44 bytes long.
    const Bytes same = Table("SSDT", Bytes(8, 0));
    rig.Write(kDsdtAt + 0x100, otherRevision);
    rig.Write(kDsdtAt + 0x200, otherCreator);
    rig.Write(kDsdtAt + 0x300, same);
    AcpiTables* tables = Create<AcpiTables>();
    // Only the matching SSDT is appended to what creation listed.
    std::vector<Entry> expected = Entries(*tables);
    expected.push_back({kDsdtAt + 0x300, 44});
    tables->FindSsdts(dsdt.data());
    EXPECT_EQ(Entries(*tables), expected);
    Destroy(tables);
}

TEST(AcpiTables, FindSsdtsStopsAt4GiB) {
    FirmwareRig rig;
    rig.Write(0xF0000, Rsdp(0, kRsdtAt));
    rig.Write(kRsdtAt, Rsdt({kFacpAt}));
    rig.Write(kFacpAt, Facp(kFacsAt, 0xFFFFF000 - 40)); // the scan starts at FFFFF000h
    Bytes ssdt = Table("SSDT", Bytes(4, 0));
    rig.Write(0x1000, ssdt); // where a scan wrapping past 4 GiB would come to
    AcpiTables* tables = Create<AcpiTables>();
    int16_t before = tables->Tables->Count();
    // The SSDT's own header is the reference, so the copy at 1000h would match if the scan
    // wrapped; the count staying the same shows the scan stops.
    tables->FindSsdts(ssdt.data());
    EXPECT_EQ(tables->Tables->Count(), before);
    Destroy(tables);
}

// Empty memory, so no RSDP is found and each lookup below fails.
TEST(AcpiTables, WithoutRsdpEverythingFails) {
    FirmwareRig rig;
    AcpiTables* tables = Create<AcpiTables>();
    TableEntry entry;
    uint8_t out[2];
    EXPECT_EQ(tables->RsdpFound, 0);
    EXPECT_EQ(tables->Tables->Count(), 0);
    EXPECT_FALSE(tables->FindTable(String("RSDT"), entry));
    EXPECT_EQ(tables->CopyTable(String("FACP")), nullptr);
    EXPECT_FALSE(tables->GetEntry(0, entry));
    EXPECT_FALSE(tables->FindSleepPackage('5', out));
    Destroy(tables);
}

// Facp puts the port at body offset 12, which is table offset 48. The 32-bit value 12ABCDh is
// written, but only its low word ABCDh is read. A length of 50 covers bytes 48 and 49 while 49
// does not, and the port stays 0 when it is not found.
TEST(AcpiTables, SmiCommandPortIsTheFacpWordAt48WhenTheTableHoldsIt) {
    struct Case {
        const char* what;
        int64_t facpLength; // the FACP's length field
        bool found;
    } cases[] = {
        {"whole FACP", -1, true},
        {"FACP ending just after the port", 50, true},
        {"FACP ending inside the port", 49, false},
    };
    for (const Case& c : cases) {
        FirmwareRig rig;
        for (const Placed& placed : With({{kRsdtAt, Rsdt({kFacpAt})}})) rig.Write(placed.address, placed.bytes);
        rig.Write(kFacpAt, Facp(kFacsAt, kDsdtAt, 0x12ABCD, c.facpLength));
        AcpiTables* tables = Create<AcpiTables>();
        ASSERT_NE(tables, nullptr);
        uint16_t port = 0;
        EXPECT_EQ(tables->SmiCommandPort(port), c.found) << c.what;
        EXPECT_EQ(port, c.found ? 0xABCD : 0) << c.what;
        Destroy(tables);
    }
    // An RSDT pointing nowhere leaves the FACP bytes in memory unlisted, so no port is found.
    FirmwareRig rig;
    for (const Placed& placed : With({{kRsdtAt, Rsdt({})}})) rig.Write(placed.address, placed.bytes);
    AcpiTables* tables = Create<AcpiTables>();
    uint16_t port = 0;
    EXPECT_FALSE(tables->SmiCommandPort(port)) << "no FACP listed";
    Destroy(tables);
}

} // namespace
