/*
 * Checks how FirmwareInfo::BuildFromText fills a FirmwareInfoBlock from a listing written as a C
 * initializer. Each test writes the listing with CRLF ends into the rig's host folder, reads it
 * back through drive C: and compares the fields. A parameterized suite swaps one field line of the
 * standard listing per case to pin down that field's reading rule, and EvaluateField is checked
 * alone on sample expressions.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "FirmwareRig.h"
#include "firmware/FirmwareInfo.h"

namespace {

// A description as an initializer listing writes it: the signature line
// and the thirteen field lines after it.
std::vector<std::string> Description() {
    // Index 0 is a header and index 1 carries the signature; field n sits at index 1 + n, so
    // Version is at 2 and CheckSum at 14. The 2019-2014 at index 7 gives MinorVersion 5.
    return {"const InfoBlock Info = {",
            "  { \"$CN1368$\",",
            "  0x02,            // Version",
            "  64,              // Size",
            "  \"  B450 DEMO  \",  // ModelName",
            "  'P',             // PhaseCode",
            "  1,",
            "  2019-2014,",
            "  '0',",
            "  2019,",
            "  9,",
            "  4,",
            "  \" TAG1 \",",
            "  {0, 0},",
            "  0x5A",
            "};"};
}

void WriteDescription(const FirmwareRig& rig, const std::vector<std::string>& lines) {
    // Drive C: is mapped to the rig's host folder, so this INFO.H is the file BuildFromText opens
    // as C:\\INFO.H.
    std::ofstream file(rig.Host("INFO.H"), std::ios::binary);
    for (const std::string& line : lines) file << line << "\r\n";
}

// strnlen stops at size, so a field filled to its width with no terminator, such as a five-byte
// Tag, is read without running past it.
std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

TEST(BuildFromText, FillsEveryFieldFromItsLine) {
    FirmwareRig rig;
    WriteDescription(rig, Description());
    FirmwareInfoBlock block;
    ASSERT_TRUE(FirmwareInfo::BuildFromText(block, "C:\\INFO.H"));
    EXPECT_EQ(std::string(block.Signature, 8), "$CN1368$");
    EXPECT_EQ(block.Version, 2);
    EXPECT_EQ(block.Size, 64);
    EXPECT_EQ(Field(block.ModelName, 32), "B450 DEMO");
    EXPECT_EQ(block.PhaseCode, 'P');
    EXPECT_EQ(block.MajorVersion, 1);
    EXPECT_EQ(block.MinorVersion, 5);
    EXPECT_EQ(block.Revison, '0');
    EXPECT_EQ(block.Year, 2019);
    EXPECT_EQ(block.Month, 9);
    EXPECT_EQ(block.Day, 4);
    EXPECT_EQ(Field(block.Tag, 5), "TAG1");
    EXPECT_EQ(block.MinMajor, 0);
    EXPECT_EQ(block.MinMinor, 0);
    EXPECT_EQ(block.CheckSum, 0x5A) << "taken as written, not computed";
}

struct LineCase {
    const char* name;
    int field; // 1 = Version ... 13 = CheckSum
    const char* line;
    std::function<bool(const FirmwareInfoBlock&)> holds;
};

// Test names show the case, not the bytes of the case object.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class FieldLines : public testing::TestWithParam<LineCase> {};

TEST_P(FieldLines, ReadByTheFieldsRule) {
    FirmwareRig rig;
    std::vector<std::string> lines = Description();
    // Only the swapped line differs from the standard listing, so the predicate judges that one
    // field's rule alone.
    lines[1 + GetParam().field] = GetParam().line;
    WriteDescription(rig, lines);
    FirmwareInfoBlock block;
    ASSERT_TRUE(FirmwareInfo::BuildFromText(block, "C:\\INFO.H"));
    EXPECT_TRUE(GetParam().holds(block));
}

// Worked readings: 0x1FF keeps its low byte 0xFF, a 36-character model name keeps its first 32,
// and 017 is octal 15. 0x7E3 is 2019, and an unquoted name or a PhaseCode without apostrophes
// reads as empty or 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldLines,
    testing::Values(LineCase{"VersionWithoutBlanks", 1, "0x02, // layout", [](auto& b) { return b.Version == 2; }},
                    LineCase{"VersionLowByte", 1, "0x1FF,", [](auto& b) { return b.Version == 0xFF; }},
                    // Version and Size are plain numbers: no operator is applied.
                    LineCase{"VersionIsAPlainNumber", 1, "2+1,", [](auto& b) { return b.Version == 2; }},
                    LineCase{"SizeIsAPlainNumber", 2, "60+4,", [](auto& b) { return b.Size == 60; }},
                    LineCase{"ModelNameLongerThanItsField", 3, "\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\",",
                             [](auto& b) { return Field(b.ModelName, 32) == "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"; }},
                    LineCase{"ModelNameUnquoted", 3, "B450,", [](auto& b) { return Field(b.ModelName, 32).empty(); }},
                    LineCase{"PhaseCodeWithoutApostrophe", 4, "P,", [](auto& b) { return b.PhaseCode == 0; }},
                    LineCase{"MajorVersionNegative", 5, "-5,", [](auto& b) { return b.MajorVersion == 0; }},
                    LineCase{"MinorVersionOctal", 6, "017,", [](auto& b) { return b.MinorVersion == 15; }},
                    LineCase{"YearAllSixteenBits", 8, "0x7E3 ,", [](auto& b) { return b.Year == 2019; }},
                    LineCase{"TagLongerThanItsField", 11, "\"ABCDEFG\",",
                             [](auto& b) { return Field(b.Tag, 5) == "ABCDE"; }},
                    LineCase{"CheckSumTrimmed", 13, "\t 0x33 ", [](auto& b) { return b.CheckSum == 0x33; }}),
    [](const testing::TestParamInfo<LineCase>& param) { return param.param.name; });

// Lines past the cut, MinorVersion onward, read as empty and give 0, yet BuildFromText still
// succeeds.
TEST(BuildFromText, MissingLinesReadAsEmpty) {
    FirmwareRig rig;
    std::vector<std::string> lines = Description();
    lines.resize(7); // the signature line and five field lines
    WriteDescription(rig, lines);
    FirmwareInfoBlock block;
    ASSERT_TRUE(FirmwareInfo::BuildFromText(block, "C:\\INFO.H"));
    EXPECT_EQ(block.Version, 2);
    EXPECT_EQ(block.MajorVersion, 1);
    EXPECT_EQ(block.MinorVersion, 0);
    EXPECT_EQ(block.Revison, 0);
    EXPECT_EQ(block.Year, 0);
    EXPECT_EQ(Field(block.Tag, 5), "");
    EXPECT_EQ(block.CheckSum, 0);
}

TEST(BuildFromText, WithoutSignatureLineTheBlockIsUntouched) {
    FirmwareRig rig;
    std::vector<std::string> lines = Description();
    // A changed signature digit and a missing file must both return false and leave the preset
    // Version 0x77, so these failures do not part-fill the block.
    lines[1] = "  { \"$CN1367$\",";
    WriteDescription(rig, lines);
    for (const char* name : {"C:\\INFO.H", "C:\\MISSING.H"}) {
        FirmwareInfoBlock block;
        block.Version = 0x77;
        EXPECT_FALSE(FirmwareInfo::BuildFromText(block, name)) << name;
        EXPECT_EQ(block.Version, 0x77) << name;
    }
}

// As these values trace it, one operator is applied, so 1+2+3 is 3. A '-' wins over an earlier
// '+', so 5+3-1 is 5-1 = 4 and 9-2+1 is 9-2 = 7. Results wrap to 16 bits, so 3-5 is 0xFFFE and
// 70000 is 70000-65536 = 4464. Zero divisors, a leading minus and text without digits give 0.
TEST(EvaluateField, AppliesTheFirstOperatorFound) {
    struct {
        const char* text;
        uint16_t value;
    } cases[] = {{"12", 12}, {" 0x10 ", 16},  {"1+2+3", 3},        {"7/2", 3},   {"2019-1980", 39}, {"0x10*4", 64},
                 {"-5", 0},  {"3-5", 0xFFFE}, {"5/0", 0},          {"0/0", 0},   {"70000", 4464},   {"2*3+4", 6},
                 {"abc", 0}, {"", 0},         {"8 / 2 apples", 4}, {"5+3-1", 4}, {"9-2+1", 7}};
    for (const auto& c : cases) EXPECT_EQ(FirmwareInfo::EvaluateField(String(c.text)), c.value) << c.text;
}

} // namespace
