/*
 * Checks HexDump's layout on standard output, PrintResult's line, and NegativeSum8. HexDump prints
 * a column header, then one row per 16 bytes. Each row starts with its offset in hex, padded to
 * the width of the last offset, and ends with the bytes as text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "DosFixture.h"
#include "app/PrintHexDump.h"
#include "app/PrintNegativeSum8.h"
#include "app/PrintResult.h"

namespace {

using PrintHexDumpTest = DosFixture;

const std::string kColumns = " 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F   0123456789ABCDEF\n";

TEST_F(PrintHexDumpTest, TwentyBytes) {
    std::string text = "Hello, world!";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // Only 0x20 to 0x7E print as themselves; 0x1F, 0x7F, 0x80, 0x00 and 0xFF print as dots.
    bytes.insert(bytes.end(), {0x1F, 0x20, 0x7E, 0x7F, 0x80, 0x00, 0xFF});
    ASSERT_EQ(bytes.size(), 20u);
    HexDump(bytes.data(), 20);
    EXPECT_EQ(out.str(), "  " + kColumns +
                             "00 48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 21 1F 20 7E   Hello, world!. ~\n"
                             "10 7F 80 00 FF " +
                             std::string(12 * 3, ' ') + "  ...." + std::string(12, ' ') + "\n");
}

TEST_F(PrintHexDumpTest, OffsetWidthFollowsTheLastOffset) {
    std::vector<uint8_t> bytes(257, 0x41);
    struct Case {
        int16_t count;
        std::string header;
        std::string lastRowStart;
    } cases[] = {
        {1, " " + kColumns, "0 41 " + std::string(15 * 3, ' ') + "  A" + std::string(15, ' ') + "\n"},
        {256, "  " + kColumns, "F0 41 "},
        {257, "   " + kColumns, "100 41 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        out.str("");
        HexDump(bytes.data(), c.count);
        std::string dump = out.str();
        EXPECT_EQ(dump.substr(0, c.header.size()), c.header);
        // The last row starts right after the newline that comes before the final one.
        size_t lastRow = dump.rfind('\n', dump.size() - 2) + 1;
        EXPECT_EQ(dump.substr(lastRow, c.lastRowStart.size()), c.lastRowStart);
        // One header line plus one line per 16 bytes, rounded up; for example, 257 bytes give 1 +
        // 17 lines.
        EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 1 + (c.count + 15) / 16);
    }
}

TEST_F(PrintHexDumpTest, NoBytesPrintNothing) {
    uint8_t byte = 0x41;
    HexDump(&byte, 0);
    // Zero counts, negative counts and a null pointer all print nothing.
    HexDump(&byte, -1);
    HexDump(&byte, INT16_MIN);
    HexDump(nullptr, 4);
    EXPECT_EQ(out.str(), "");
}

TEST_F(PrintHexDumpTest, ResultLineOnFormattedOutput) {
    PrintResult(0);
    PrintResult(1);
    PrintResult(0xFFFF);
    // 0 gives Success, while 1 and 0xFFFF both give Fail; each line ends in "\n\r".
    EXPECT_EQ(out.str(), "Success\n\rFail\n\rFail\n\r");
}

TEST(NegativeSum8, CompletesTheSumToZero) {
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0xFA};
    // The result is the byte that brings the sum to zero modulo 256: 1 + 2 + 3 = 6 gives 0xFA, and
    // adding 0xFA makes 0x100, which gives 0.
    EXPECT_EQ(NegativeSum8(bytes, 3), 0xFA);
    EXPECT_EQ(NegativeSum8(bytes, 4), 0x00);
    const uint8_t high[] = {0x80, 0x80, 0xFF};
    // 0x80 + 0x80 + 0xFF = 0x1FF, whose low byte is 0xFF, so the result is 0x01.
    EXPECT_EQ(NegativeSum8(high, 3), 0x01);
    EXPECT_EQ(NegativeSum8(bytes, 0), 0x00);
    // Zero and negative counts give 0.
    EXPECT_EQ(NegativeSum8(bytes, -3), 0x00);
}

} // namespace
