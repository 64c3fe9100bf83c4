// The stage-check report and memory dump, compared with exact expected
// files (fixed clock, UTC; the file is a DOS text file with CR LF line ends).
#include "platform/Platform.h"
#include "records/StageTestSupport.h"

namespace {

const std::string kDashes(79, '-');

// The title block, as the report writes it in text mode.
std::string Title(const char* when) {
    return kDashes + "\r\n                                Pellam Report\r\n                              " + when +
           "\r\n" + kDashes + "\r\n";
}

} // namespace

TEST_F(StageTest, ReportOfASmallLog) {
    ASSERT_TRUE(log.Initialize());
    ASSERT_EQ(log.EnterPassing(2, 0), 0);
    ASSERT_EQ(log.EnterStage(0), 0);
    clock.Set(T0 + 5);
    ASSERT_EQ(log.AddEvent(1, 0), 0);
    clock.Set(T0 + 65);
    ASSERT_EQ(log.AddEvent(0xFFFF, 0), 0);
    clock.Set(T0 + 120);
    ASSERT_EQ(log.ExitStage(false, 1), 0);
    clock.Set(T0 + 3600);
    ASSERT_EQ(log.EnterStage(0), 0);
    clock.Set(T0 + 3725);
    ASSERT_EQ(log.EnterPatch(0), 0);
    clock.Set(T0 + 80415);
    const Bytes before = Held();

    ASSERT_TRUE(log.Report("C:\\PELLAM.LOG"));
    EXPECT_EQ(ReadHost("PELLAM.LOG"), Fixture("stage_report_small.txt"));
    EXPECT_EQ(Held(), before);
    EXPECT_EQ(dos->OpenFiles(), 0u);
}

TEST_F(StageTest, ReportOfAFreshLogReplacesTheEarlierReport) {
    ASSERT_TRUE(log.Initialize());
    ASSERT_EQ(log.EnterPassing(1, 0), 0);
    ASSERT_EQ(log.EnterStage(0), 0);
    ASSERT_TRUE(log.Report("c:\\pellam.log"));

    ASSERT_TRUE(log.Initialize());
    ASSERT_TRUE(log.Report("C:\\PELLAM.LOG"));
    EXPECT_EQ(ReadHost("PELLAM.LOG"), Fixture("stage_report_fresh.txt"));
}

TEST_F(StageTest, ReportsWithoutPassingsToList) {
    struct Case {
        const char* what;
        Bytes log; // empty: no log buffer at all
        std::string tail;
    };
    const Case cases[] = {
        {"no log buffer", {}, "Record ... Initialize Fail!"},
        {"no passing", {0x00}, "Record ... Empty"},
        {"counts beyond the limits", {0xF0, 0x00, 0x00, 0x00}, "Record ... Corrupt!"},
    };
    for (const Case& c : cases) {
        log.Release();
        if (!c.log.empty()) HandOver(c.log);
        ASSERT_TRUE(log.Report("C:\\PELLAM.LOG")) << c.what;
        EXPECT_EQ(ReadHost("PELLAM.LOG"), Title("2026-03-01 10:00:00") + c.tail) << c.what;
    }
}

TEST_F(StageTest, ReportFileThatCannotBeCreated) {
    ASSERT_TRUE(log.Initialize());
    EXPECT_FALSE(log.Report(nullptr));
    EXPECT_FALSE(log.Report(""));
    EXPECT_FALSE(log.Report("Z:\\PELLAM.LOG"));           // drive not mapped
    EXPECT_FALSE(log.Report("C:\\NOFOLDER\\PELLAM.LOG")); // folder missing
    std::filesystem::create_directories(folder / "PELLAM.LOG");
    EXPECT_FALSE(log.Report("C:\\PELLAM.LOG")); // a folder of that name
    EXPECT_EQ(dos->OpenFiles(), 0u);
}

TEST_F(StageTest, StageStateWithoutAResultWord) {
    ASSERT_TRUE(log.Initialize());
    ASSERT_EQ(log.EnterPassing(1, 0), 0);
    Bytes bytes = Held();
    bytes[2] = 0x11; // stage 1 is current
    bytes[4] = 0x51; // State 5, Number 1; its patch Cursor stays 0
    bytes[5] = 0x10;
    HandOver(bytes);
    ASSERT_TRUE(log.Report("C:\\PELLAM.LOG"));
    const std::string report = ReadHost("PELLAM.LOG");
    const std::string line = "01" + std::string(14 + 27 + 22, ' ') + "Unknown\r\n" + kDashes + "\r\n\r\n\r\n";
    EXPECT_NE(report.find(kDashes + "\r\n" + line), std::string::npos) << report;
}

// A passing whose stage Cursor is 0 lists no stage, even when its stage
// record holds a number and a state.
TEST_F(StageTest, PassingWithoutCurrentStageListsNoStages) {
    ASSERT_TRUE(log.Initialize());
    ASSERT_EQ(log.EnterPassing(1, 0), 0);
    Bytes bytes = Held();
    ASSERT_EQ(bytes[2] & 0x0F, 0) << "a new passing has no current stage";
    bytes[4] = 0x21; // the blank stage: State 2, Number 1
    HandOver(bytes);
    ASSERT_TRUE(log.Report("C:\\PELLAM.LOG"));
    const std::string report = ReadHost("PELLAM.LOG");
    const std::string header = "Stage#  Patch#  EnterTime/*EventTime       ExitTime              Result/Event#   \r\n";
    EXPECT_NE(report.find(header + kDashes + "\r\n\r\n\r\n                                  Memory Dump\r\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("Pass\r\n"), std::string::npos) << report;
}

TEST_F(StageTest, MemoryDumpNeedsAFileAndALog) {
    EXPECT_FALSE(log.MemoryDump(nullptr));
    std::unique_ptr<platform::File> file(dos->Open("C:\\DUMP.TXT", "w"));
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(log.MemoryDump(file.get())); // no log buffer
    ASSERT_TRUE(log.Initialize());
    EXPECT_FALSE(log.MemoryDump(nullptr));
    file.reset();
    EXPECT_EQ(ReadHost("DUMP.TXT"), "");
}
