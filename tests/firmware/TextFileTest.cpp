/*
 * Checks TextFile on files in the rig's host folder, reached through drive C:. It covers lines
 * numbered from one whether they end in LF, CRLF or nothing, lookup by start or content with a
 * skip count, long lines split at 499 characters, and writing and appending with CRLF ends. In
 * binary mode it checks searches for bytes, hex words and printable runs that cross 500-byte
 * windows. A file that cannot be opened gives empty or failed answers and ignores writes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "FirmwareRig.h"
#include "firmware/TextFile.h"

namespace {

void WriteHost(const FirmwareRig& rig, const std::string& name, const std::string& bytes) {
    std::ofstream file(rig.Host(name), std::ios::binary);
    file << bytes;
}

std::string ReadHost(const FirmwareRig& rig, const std::string& name) {
    std::ifstream file(rig.Host(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Text(const String& s) { return s.Text(); }

struct LinesCase {
    const char* name;
    std::string content;
};

// Test names show the case, not the bytes of the case object.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class Lines : public testing::TestWithParam<LinesCase> {};

TEST_P(Lines, NumberedFromOne) {
    FirmwareRig rig;
    WriteHost(rig, "L.TXT", GetParam().content);
    TextFile file("C:\\L.TXT");
    ASSERT_EQ(file.IsOpen, 1);
    EXPECT_EQ(Text(file.LineAt(1)), "a");
    EXPECT_EQ(Text(file.LineAt(3)), "c");
    EXPECT_EQ(Text(file.LineAt(4)), "");
    EXPECT_EQ(Text(file.LineAt(0)), "");
    EXPECT_EQ(file.FindLine(String("b"), 0, 1), 2);
    EXPECT_EQ(file.FindLine(String("c"), 0, 1), 3);
    EXPECT_EQ(file.FindLineContaining(String("d")), -1);
    // NextLine goes on from where LineAt stopped.
    EXPECT_EQ(Text(file.LineAt(1)), "a");
    EXPECT_EQ(Text(file.NextLine()), "b");
    EXPECT_EQ(Text(file.NextLine()), "c");
    EXPECT_EQ(Text(file.NextLine()), "");
    EXPECT_EQ(Text(file.LastLine()), "c");
}

INSTANTIATE_TEST_SUITE_P(Cases, Lines,
                         testing::Values(LinesCase{"FinalLineEnd", "a\nb\nc\n"}, LinesCase{"NoFinalLineEnd", "a\nb\nc"},
                                         LinesCase{"CarriageReturns", "a\r\nb\r\nc\r\n"}),
                         [](const testing::TestParamInfo<LinesCase>& param) { return param.param.name; });

TEST(TextFile, MatchingLinesBySkipAndMode) {
    FirmwareRig rig;
    WriteHost(rig, "M.TXT", "xa\ny\nxb\n");
    TextFile file("C:\\M.TXT");
    struct {
        const char* text;
        uint16_t skip;
        uint8_t mode;
        int16_t line;
    } cases[] = {{"x", 0, 0, 1}, {"x", 1, 0, 3}, {"x", 2, 0, -1}, {"b", 0, 0, -1},
                 {"b", 0, 1, 3}, {"a", 0, 1, 1}, {"", 0, 1, 1},   {"xb", 0, 0, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(file.FindLine(String(c.text), c.skip, c.mode), c.line)
            << c.text << " skip " << c.skip << " mode " << int(c.mode);
    }
    EXPECT_EQ(Text(file.LineStartingWith(String("x"), 1)), "xb");
    EXPECT_EQ(Text(file.LineStartingWith(String("y"))), "y");
    EXPECT_EQ(Text(file.LineContaining(String("b"))), "xb");
    EXPECT_EQ(Text(file.LineContaining(String("a"), 1)), "");
    EXPECT_EQ(Text(file.GetMatchingLine(String("z"), 0, 1)), "");
}

TEST(TextFile, LongLinesComeInPiecesOf499) {
    FirmwareRig rig;
    WriteHost(rig, "LONG.TXT", std::string(600, 'a') + "\nz\n");
    TextFile file("C:\\LONG.TXT");
    EXPECT_EQ(Text(file.LineAt(1)), std::string(499, 'a'));
    EXPECT_EQ(Text(file.LineAt(2)), std::string(101, 'a'));
    EXPECT_EQ(Text(file.LineAt(3)), "z");
    EXPECT_EQ(file.FindLine(String("z"), 0, 0), 3);
}

TEST(TextFile, LastLineSkipsBlankLines) {
    FirmwareRig rig;
    // Blank-only lines at the end are passed over, and the last text line loses its surrounding
    // blanks.
    WriteHost(rig, "LAST.TXT", "first\n  text\t\n  \n\t\t\n");
    WriteHost(rig, "BLANK.TXT", " \n\t\n");
    EXPECT_EQ(Text(TextFile("C:\\LAST.TXT").LastLine()), "text");
    EXPECT_EQ(Text(TextFile("C:\\BLANK.TXT").LastLine()), "");
}

TEST(TextFile, WritesAndAppendsLines) {
    FirmwareRig rig;
    TextFile created("C:\\NEW.TXT"); // a missing file is created empty
    ASSERT_EQ(created.IsOpen, 1);
    EXPECT_EQ(ReadHost(rig, "NEW.TXT"), "");
    created.WriteLine(String("one"));
    created.AppendLine(String("two"));
    EXPECT_EQ(ReadHost(rig, "NEW.TXT"), "one\r\ntwo\r\n");
    EXPECT_EQ(Text(created.LineAt(2)), "two");

    WriteHost(rig, "OLD.TXT", "a\nb");
    TextFile old("C:\\OLD.TXT");
    EXPECT_EQ(Text(old.LineAt(2)), "b");
    old.AppendLine(String("c"));
    // The last line of OLD.TXT had no end, so the appended c joins it as bc.
    EXPECT_EQ(ReadHost(rig, "OLD.TXT"), "a\nbc\r\n");

    // Appending goes to the end wherever the last read stopped.
    WriteHost(rig, "MID.TXT", "a\nb\n");
    TextFile middle("C:\\MID.TXT");
    EXPECT_EQ(Text(middle.LineAt(1)), "a");
    middle.AppendLine(String("c"));
    EXPECT_EQ(ReadHost(rig, "MID.TXT"), "a\nb\nc\r\n");
}

TEST(TextFile, FindBytesAcrossWindows) {
    FirmwareRig rig;
    std::string bytes(1200, '.');
    bytes.replace(496, 4, "WXYZ"); // the last four bytes of the first window
    bytes.replace(10, 4, "PQRS");
    bytes.replace(700, 4, "PQRS");
    WriteHost(rig, "B.BIN", bytes);
    TextFile file("C:\\B.BIN", "b");

    // The position is both where to start and where the match is. From 0, WXYZ is found at 496. A
    // skip of 1 or a start at 11 passes the PQRS at 10 to find 700. A start at 701 fails and keeps
    // 701, and a skip of 2 fails since there are only two.
    int32_t position = 0;
    EXPECT_TRUE(file.FindBytes("WXYZ", &position));
    EXPECT_EQ(position, 496);
    position = 0;
    EXPECT_TRUE(file.FindBytes("PQRS", 4, 1, &position));
    EXPECT_EQ(position, 700);
    position = 11;
    EXPECT_TRUE(file.FindBytes("PQRS", 4, &position));
    EXPECT_EQ(position, 700);
    position = 701;
    EXPECT_FALSE(file.FindBytes("PQRS", &position));
    EXPECT_EQ(position, 701);
    EXPECT_TRUE(file.FindBytes("PQRS"));
    EXPECT_FALSE(file.FindBytes("PQRS", 4, 2));
    EXPECT_FALSE(file.FindBytes(std::string(500, '.').c_str())) << "no window holds 500 pattern bytes";
}

TEST(TextFile, FindHexWordSkipsNonDigits) {
    FirmwareRig rig;
    WriteHost(rig, "H.TXT", "ID=12G4 bEeF tail");
    WriteHost(rig, "N.TXT", "12G4 xyz 123");
    uint16_t value = 0;
    int32_t position = 0;
    EXPECT_TRUE(TextFile("C:\\H.TXT").FindHexWord(value, &position));
    EXPECT_EQ(value, 0xBEEF);
    // The position is where the word begins: 12 and 4 are cut short by G and the space, and bEeF,
    // of mixed case, starts at offset 8.
    EXPECT_EQ(position, 8);
    value = 7;
    EXPECT_FALSE(TextFile("C:\\N.TXT").FindHexWord(value, &position));
    // None of 12, 4 or 123 is taken, so the search fails and the position keeps its 8.
    EXPECT_EQ(position, 8);
}

TEST(TextFile, FindTextListsPrintableRuns) {
    FirmwareRig rig;
    WriteHost(rig, "T.BIN",
              std::string("\x00\x01"
                          "ABC\x00",
                          6));
    TextFile file("C:\\T.BIN", "b");
    char out[TextFile::kWindow];
    int32_t position = 0;
    ASSERT_TRUE(file.FindText(out, &position));
    EXPECT_STREQ(out, "ABC");
    // Position ends on the NUL after the run, offset 5; a second search from there finds nothing
    // and leaves it unchanged.
    EXPECT_EQ(position, 5);
    EXPECT_FALSE(file.FindText(out, &position));
    EXPECT_EQ(position, 5);

    // A run that begins near the end of a window is read again from its
    // first byte, so the part in the next window is delivered too.
    WriteHost(rig, "X.BIN", std::string(498, '\x01') + "ABCDEF" + std::string("\x00", 1));
    position = 0;
    ASSERT_TRUE(TextFile("C:\\X.BIN", "b").FindText(out, &position));
    EXPECT_STREQ(out, "ABCDEF");
    // The run spans offsets 498 to 503 across the edge at 500, and 504 is its closing NUL.
    EXPECT_EQ(position, 504);

    // A run that fills a whole window is not delivered; the search goes on
    // 501 bytes after its start.
    WriteHost(rig, "R.BIN", std::string(600, 'r') + std::string("\x00", 1));
    position = 0;
    ASSERT_TRUE(TextFile("C:\\R.BIN", "b").FindText(out, &position));
    EXPECT_EQ(std::string(out), std::string(99, 'r'));
    // Searching on from 0 + 501 = 501 gives the run from 501 to 599, 99 bytes, ending at the NUL
    // at 600.
    EXPECT_EQ(position, 600);
}

TEST(TextFile, UnopenedFileAnswersNotFoundAtOnce) {
    FirmwareRig rig;
    TextFile file("Q:\\NONE.TXT"); // no such drive
    uint16_t value = 0;
    char out[TextFile::kWindow];
    int32_t position = 3;
    EXPECT_EQ(file.IsOpen, 0);
    EXPECT_EQ(Text(file.LineAt(1)), "");
    EXPECT_EQ(Text(file.NextLine()), "");
    EXPECT_EQ(file.FindLine(String("x"), 0, 1), -1);
    EXPECT_EQ(Text(file.LineContaining(String("x"))), "");
    EXPECT_EQ(Text(file.LastLine()), "");
    EXPECT_FALSE(file.FindBytes("x", &position));
    EXPECT_FALSE(file.FindHexWord(value, &position));
    EXPECT_FALSE(file.FindText(out, &position));
    // Failed searches leave the caller's position at 3.
    EXPECT_EQ(position, 3);
    // Writing to no file writes nothing and opens nothing.
    file.WriteLine(String("x"));
    file.AppendLine(String("x"));
    EXPECT_EQ(file.IsOpen, 0);
    EXPECT_EQ(Text(file.LineAt(1)), "");
    EXPECT_EQ(Text(file.LastLine()), "");
}

} // namespace
