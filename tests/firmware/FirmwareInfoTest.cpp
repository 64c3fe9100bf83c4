/*
 * Checks what a FirmwareInfo finds when created on the simulated board. The rig installs firmware
 * holding info blocks at chosen addresses, some with bad checksums, and Create<FirmwareInfo>
 * searches memory for them. The tests then compare Found, SearchResult and the model, version and
 * date texts built from the chosen block. Further tests cover StripTrailingDots, DumpBlock's
 * labelled output and IsMakerBoard's scan of PCI functions for the maker's subsystem vendor ID.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FirmwareRig.h"
#include "firmware/FirmwareInfo.h"

namespace {

sim::InfoBlockConfig InfoBlock(uint32_t address, const std::string& model = "DEMO-BOARD") {
    sim::InfoBlockConfig config;
    config.address = address;
    config.model = model;
    return config;
}

sim::Board BoardWithBlocks(const std::vector<sim::InfoBlockConfig>& blocks) {
    sim::Board board;
    board.firmware.blocks = blocks;
    return board;
}

struct SearchCase {
    const char* name;
    std::vector<sim::InfoBlockConfig> blocks;
    uint8_t found;
    const char* model; // ModelText of the block found
};

// Test names show the case, not the bytes of the case object.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class BlockSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(BlockSearch, TakesTheFirstBlockWithAValidSum) {
    FirmwareRig rig(BoardWithBlocks(GetParam().blocks));
    // Create comes after LoadFirmware because Found is checked with no other call in between, so
    // the search must see the installed blocks as soon as the object exists.
    rig.LoadFirmware();
    FirmwareInfo* info = Create<FirmwareInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Found, GetParam().found);
    EXPECT_EQ(info->SearchResult, GetParam().found);
    EXPECT_STREQ(info->ModelText.Text(), GetParam().model);
    if (GetParam().found == 0) {
        EXPECT_STREQ(info->VersionText.Text(), "");
        EXPECT_STREQ(info->DateText.Text(), "");
        EXPECT_EQ(info->ModelText.Length(), 512);
    }
    EXPECT_EQ(rig.out.str(), "") << "the search prints nothing";
    Destroy(info);
}

sim::InfoBlockConfig Bad(sim::InfoBlockConfig config) {
    config.badChecksum = true;
    return config;
}

// LowerWithBadSumSkipped shows a bad sum makes the lower block at 0xE1000 lose to the one at
// 0xF0000. OddAddress and LastBytesOfTheRom show that an unaligned block, and one in the last 0x40
// bytes below 0x100000, are still found.
INSTANTIATE_TEST_SUITE_P(Cases, BlockSearch,
                         testing::Values(SearchCase{"Single", {InfoBlock(0xF8000)}, 1, "DEMO-BOARD"},
                                         SearchCase{"LowerWithBadSumSkipped",
                                                    {Bad(InfoBlock(0xE1000, "LOWER")), InfoBlock(0xF0000, "HIGHER")},
                                                    1,
                                                    "HIGHER"},
                                         SearchCase{"OddAddress", {InfoBlock(0xEFFF1, "ODD")}, 1, "ODD"},
                                         SearchCase{"LastBytesOfTheRom", {InfoBlock(0xFFFC0, "TOP")}, 1, "TOP"},
                                         SearchCase{
                                             "OnlyBadSums", {Bad(InfoBlock(0xE1000)), Bad(InfoBlock(0xF0003))}, 0, ""},
                                         SearchCase{"None", {}, 0, ""}),
                         [](const testing::TestParamInfo<SearchCase>& param) { return param.param.name; });

struct TextCase {
    const char* model;
    char phase;
    uint8_t major, minor;
    char revision;
    uint16_t year;
    uint8_t month, day;
    const char* modelText;
    const char* modelNoDots;
    const char* versionText;
    const char* dateText;
};

class DerivedTexts : public testing::TestWithParam<TextCase> {};

TEST_P(DerivedTexts, FollowTheBlock) {
    const TextCase& c = GetParam();
    sim::InfoBlockConfig config = InfoBlock(0xF8000, c.model);
    config.phase = c.phase;
    config.major = c.major;
    config.minor = c.minor;
    config.revision = c.revision;
    config.year = c.year;
    config.month = c.month;
    config.day = c.day;
    // These values are used by no other field, so the CurBIOSMin checks show they come from this
    // block.
    config.minMajor = 3;
    config.minMinor = 0xF0;
    FirmwareRig rig(BoardWithBlocks({config}));
    rig.LoadFirmware();
    FirmwareInfo* info = Create<FirmwareInfo>();
    ASSERT_EQ(info->Found, 1);
    EXPECT_STREQ(info->ModelText.Text(), c.modelText);
    EXPECT_STREQ(info->ModelNoDots.Text(), c.modelNoDots);
    EXPECT_STREQ(info->VersionText.Text(), c.versionText);
    EXPECT_STREQ(info->DateText.Text(), c.dateText);
    EXPECT_EQ(info->CurBIOSMinMajor, 3);
    EXPECT_EQ(info->CurBIOSMinMinor, 0xF0);
    EXPECT_EQ(info->Block.Year, c.year);
    Destroy(info);
}

// Worked texts: leading blanks and a trailing tab are dropped from the model, and ModelNoDots also
// drops final dots, so ... becomes empty. The version is phase, major, '.', then minor padded to
// two digits, then the revision unless it is '0' or NUL, giving P1.05B for 'B'. The date pads
// month and day but not the year, so 999 stays 999.
INSTANTIATE_TEST_SUITE_P(
    Cases, DerivedTexts,
    testing::Values(TextCase{"  ABC..", 'P', 1, 5, '0', 2019, 9, 4, "ABC..", "ABC", "P1.05", "2019/09/04"},
                    TextCase{"B450\t", 'P', 1, 5, '\0', 2019, 12, 31, "B450", "B450", "P1.05", "2019/12/31"},
                    TextCase{"X", 'P', 1, 5, 'B', 2020, 1, 1, "X", "X", "P1.05B", "2020/01/01"},
                    TextCase{"...", 'L', 2, 20, '0', 2026, 10, 10, "...", "", "L2.20", "2026/10/10"},
                    TextCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 'P', 10, 100, '0', 999, 1, 2,
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "P10.100",
                             "999/01/02"}));

TEST(FirmwareInfo, StripTrailingDots) {
    struct {
        const char* text;
        const char* stripped;
    } cases[] = {{"ABC..", "ABC"}, {"A.B.", "A.B"}, {"...", ""}, {"", ""}, {".A", ".A"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(FirmwareInfo::StripTrailingDots(String(c.text)).Text(), c.stripped) << c.text;
    }
}

TEST(FirmwareInfo, DumpBlockPrintsEveryFieldWithItsLabel) {
    FirmwareRig rig;
    FirmwareInfoBlock block;
    // Signature and Tag are filled to full width with no terminator, so the dump has to bound them
    // by their sizes to print $CN1368$ and ABCDE.
    std::memcpy(block.Signature, "$CN1368$", 8);
    block.Version = 2;
    block.Size = 64;
    std::memcpy(block.ModelName, "DEMO", 4);
    block.PhaseCode = 'P';
    block.MajorVersion = 1;
    block.MinorVersion = 5;
    block.Revison = 'B';
    block.Year = 2019;
    block.Month = 9;
    block.Day = 4;
    std::memcpy(block.Tag, "ABCDE", 5);
    block.CheckSum = 0x5A;
    FirmwareInfo::DumpBlock(block);
    // Each byte field prints as 0x with two hex digits, and Year with four (2019 is 0x07E3), each
    // followed by its decimal value. The six Reserved bytes, never set here, are expected as 0x00.
    EXPECT_EQ(rig.out.str(), "Signature = $CN1368$\n"
                             "Version = 0x02 (2)\n"
                             "Size = 0x40 (64)\n"
                             "Model Name = DEMO\n"
                             "PhaseCode = P\n"
                             "Major Version = 0x01 (1)\n"
                             "Minor Version = 0x05 (5)\n"
                             "Revison = B\n"
                             "Year = 0x07E3 (2019)\n"
                             "Month = 0x09 (9)\n"
                             "Day = 0x04 (4)\n"
                             "Tag = ABCDE\n"
                             "Reserved = 0x00 0x00 0x00 0x00 0x00 0x00\n"
                             "CheckSum = 0x5A (90)\n");
}

struct MakerCase {
    const char* name;
    uint8_t bus, device, function;
    bool multiFunction;
    uint16_t subsystemVendor;
    bool expected;
};

// Test names show the case, not the bytes of the case object.
void PrintTo(const MakerCase& c, std::ostream* os) { *os << c.name; }

class MakerBoard : public testing::TestWithParam<MakerCase> {};

TEST_P(MakerBoard, LooksForTheMakersSubsystemVendor) {
    const MakerCase& c = GetParam();
    sim::Board board;
    sim::PciFunctionConfig host; // an unrelated device at 0:0.0
    host.vendorId = 0x1B00;
    host.deviceId = 0x1234;
    board.pci.push_back(host);
    sim::PciFunctionConfig first;
    first.bus = c.bus;
    first.device = c.device;
    first.vendorId = 0x1022;
    first.deviceId = 0x0001;
    first.multiFunction = c.multiFunction;
    // The copy is taken before any subsystem bytes are written, so only the bearer carries the
    // vendor ID.
    sim::PciFunctionConfig other = first;
    other.function = c.function;
    other.multiFunction = false;
    sim::PciFunctionConfig& bearer = c.function == 0 ? first : other;
    // The ID sits at config offset 0x2C, low byte first: for 0x1234, 0x2C holds 0x34 and 0x2D
    // holds 0x12.
    bearer.bytes[0x2C] = static_cast<uint8_t>(c.subsystemVendor);
    bearer.bytes[0x2D] = static_cast<uint8_t>(c.subsystemVendor >> 8);
    board.pci.push_back(first);
    if (c.function != 0) board.pci.push_back(other);
    FirmwareRig rig(board);
    EXPECT_EQ(FirmwareInfo::IsMakerBoard(), c.expected);
}

// Function7OfSingleFunction differs from Function7OfMultiFunction only in function 0's
// multi-function flag, and without that flag function 7 is not found. LastBusAndDevice shows the
// scan reaches bus 255, device 31.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakerBoard,
    testing::Values(MakerCase{"Function0", 0, 3, 0, false, FirmwareInfo::kMakerSubsystemVendorId, true},
                    MakerCase{"LastBusAndDevice", 255, 31, 0, false, FirmwareInfo::kMakerSubsystemVendorId, true},
                    MakerCase{"Function7OfMultiFunction", 2, 0, 7, true, FirmwareInfo::kMakerSubsystemVendorId, true},
                    MakerCase{"Function7OfSingleFunction", 2, 0, 7, false, FirmwareInfo::kMakerSubsystemVendorId,
                              false},
                    MakerCase{"OtherVendor", 0, 3, 0, false, 0x1234, false}),
    [](const testing::TestParamInfo<MakerCase>& param) { return param.param.name; });

} // namespace
