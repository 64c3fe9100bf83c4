// The flash request variable's bytes in the NVRAM folder for the worked
// cases: a package whose record says 103529, a named image staged at
// \DOSROM, and a path long enough to wrap RequestSize.
#include <gtest/gtest.h>

#include "e2e/ToolRunFixture.h"

namespace e2e {
namespace {

Bytes Utf16(const std::string& text) {
    Bytes bytes;
    for (char c : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(c), 0});
    return bytes;
}

TEST_F(ToolRunTest, PackageWhoseRecordSays103529) {
    // A program file of 103504 bytes holding a record: packed, its image
    // starts at 103504 + 25 = 103529.
    Bytes program(103504, 0x90);
    Bytes record = TextBytes(std::string("$OFFSET$\0\0\0\0TolvexPkg\0\0\0", 24));
    std::copy(record.begin(), record.end(), program.begin() + 4000);
    ws.Write("prog.bin", program);
    ws.Write("img.bin", Bytes(512, 0x5A));
    ASSERT_EQ(ws.TolvexPc({"pack", "--program", "prog.bin", "--image", "img.bin", "--allow-unchecked", "-o",
                           "c/TOOLS/UPDATE.EXE"})
                  .status,
              0);
    RunOptions options({"/X"});
    options.program = "C:\\TOOLS\\UPDATE.EXE";
    ProcessResult run = Run(options);
    EXPECT_EQ(run.status, 0);
    Bytes expected{0x02, 0x00, 0x00, 0x23, 0x69, 0x94, 0x01, 0x00, 0x00};
    Bytes path = Utf16("\\TOOLS\\DOSROM");
    expected.insert(expected.end(), path.begin(), path.end());
    expected[1] = 0x02; // /X
    EXPECT_EQ(FlashRequestData(), expected);
    EXPECT_EQ(ws.Read("c/TOOLS/DOSROM"), ws.Read("c/TOOLS/UPDATE.EXE"));
}

TEST_F(ToolRunTest, NamedImageStagedAtTheRootOfTheCurrentDrive) {
    RunOptions options({"/ROM:A:NEW.ROM", "/NR"});
    options.drives = {"A=" + ws.Path("a/")};
    MakeImage("a/NEW.ROM", "DEMO-B450M", "1.10", "1000");
    ProcessResult run = Run(options);
    EXPECT_EQ(run.status, 0) << run.out;
    Bytes expected{0x02, 0x00, 0x00, 0x17, 0x18, 0x00, 0x00, 0x00, 0x00};
    Bytes path = Utf16("\\DOSROM");
    expected.insert(expected.end(), path.begin(), path.end());
    EXPECT_EQ(FlashRequestData(), expected);
    EXPECT_EQ(ws.Read("c/DOSROM").size(), 1000u + 56);
}

TEST_F(ToolRunTest, LongStagingPathWrapsRequestSizeButNotTheLength) {
    // \ABCDEFGH repeated 13 times, then \DOSROM: 124 characters.
    std::string folder, hostFolder = "d";
    for (int i = 0; i < 13; ++i) {
        folder += "\\ABCDEFGH";
        hostFolder += "/ABCDEFGH";
    }
    ws.Write(hostFolder + "/NEW.ROM", Bytes(100, 1));
    RunOptions options({"/ROM:D:" + folder + "\\NEW.ROM", "/X", "/NR"});
    options.drives = {"D=" + ws.Path("d/")};
    ProcessResult run = Run(options);
    EXPECT_EQ(run.status, 0) << run.out;
    Bytes data = FlashRequestData();
    ASSERT_EQ(data.size(), 257u);
    EXPECT_EQ(data[3], 0x01);
    EXPECT_EQ(data, FlashRequest(0x0002, 24, folder + "\\DOSROM"));
    EXPECT_EQ(Report()["variables_set"][0]["size"], 257);
}

} // namespace
} // namespace e2e
