// Where the package is taken from and where "DOSROM" goes: the /ROM: path
// rules, the named-image wrapping, the own package byte for byte, and the
// staging file's own failures.
#include <gtest/gtest.h>

#include <numeric>

#include "e2e/ToolRunFixture.h"

namespace e2e {
namespace {

// The tool's own Place_Offset record, as the built program holds it.
Bytes OwnRecord() {
    static const Bytes record = [] {
        Bytes program = ReadFile(TolvexProgramPath());
        std::vector<size_t> found = FindAll(program, "$OFFSET$");
        if (found.empty()) return Bytes(24, 0);
        return Bytes(program.begin() + found[0], program.begin() + found[0] + 24);
    }();
    return record;
}

// A named image of N bytes staged: the own record pointing at 24, the
// image, the trailer.
Bytes Wrapped(const Bytes& image) {
    Bytes staged = OwnRecord();
    staged[8] = 24;
    staged.insert(staged.end(), image.begin(), image.end());
    Bytes trailer = TextBytes("#NoxEL12");
    trailer.insert(trailer.end(), {0x01, 0x20, 24, 0, 0, 0});
    trailer.resize(31, 0);
    trailer.push_back(static_cast<uint8_t>(std::accumulate(trailer.begin(), trailer.end(), 0u)));
    staged.insert(staged.end(), trailer.begin(), trailer.end());
    return staged;
}

TEST(OwnRecord, TheFirstOffsetMagicInTheBuiltToolIsItsOwnRecord) {
    Bytes program = ReadFile(TolvexProgramPath());
    std::vector<size_t> found = FindAll(program, "$OFFSET$");
    ASSERT_EQ(found.size(), 1u) << "no other copy of the magic may come before the record";
    EXPECT_EQ(Le32(program, found[0] + 8), 0u) << "the tool never writes its own ImageOffset";
}

TEST_F(ToolRunTest, NamedImagePathRules) {
    struct Case {
        std::string rom;         // the /ROM: argument
        std::string imageFile;   // where the image lies in the workspace
        std::string packagePath; // the PackFilePath line
        std::string staged;      // where DOSROM appears in the workspace
        std::string requestPath; // the path in the flash request
    };
    const Case cases[] = {
        {"/ROM:NEW.ROM", "c/TOOLS/NEW.ROM", "C:\\TOOLS\\NEW.ROM", "c/TOOLS/DOSROM", "\\TOOLS\\DOSROM"},
        {"/rom:new.rom", "c/TOOLS/NEW.ROM", "C:\\TOOLS\\new.rom", "c/TOOLS/DOSROM", "\\TOOLS\\DOSROM"},
        {"/ROM:D:\\IMG\\NEW.ROM", "d/IMG/NEW.ROM", "D:\\IMG\\NEW.ROM", "d/IMG/DOSROM", "\\IMG\\DOSROM"},
        {"/rom:d:\\img\\new.rom", "d/IMG/NEW.ROM", "d:\\img\\new.rom", "d/IMG/DOSROM", "\\IMG\\DOSROM"},
        {"/ROM:A:NEW.ROM", "a/NEW.ROM", "A:NEW.ROM", "c/DOSROM", "\\DOSROM"},
        {"/ROM:SUB\\NEW.ROM", "c/TOOLS/SUB/NEW.ROM", "C:\\TOOLS\\SUB\\NEW.ROM", "c/TOOLS/SUB/DOSROM",
         "\\TOOLS\\SUB\\DOSROM"},
    };
    MakeImage("named.rom", "DEMO-B450M", "1.10", "4099");
    const Bytes image = ws.Read("named.rom");
    for (const Case& c : cases) {
        ws.Write(c.imageFile, image);
        RunOptions options({c.rom, "/NR"});
        options.drives = {"A=" + ws.Path("a/"), "D=" + ws.Path("d/")};
        ProcessResult run = Run(options);
        EXPECT_EQ(run.status, 0) << c.rom << ": " << run.out << run.err;
        EXPECT_EQ(run.out, Banner + ("PackFilePath=" + c.packagePath + "\n") + Finding + Copying + Success) << c.rom;
        ASSERT_TRUE(ws.Exists(c.staged)) << c.rom;
        Bytes staged = ws.Read(c.staged);
        EXPECT_EQ(staged.size(), image.size() + 56) << c.rom;
        EXPECT_EQ(staged, Wrapped(image)) << c.rom;
        EXPECT_EQ(FlashRequestData(), FlashRequest(0, 24, c.requestPath)) << c.rom;
        std::filesystem::remove(ws.Path(c.staged));
        std::filesystem::remove(ws.Path(c.imageFile));
    }
}

TEST_F(ToolRunTest, EmptyNamedImageStagesRecordAndTrailerOnly) {
    ws.Write("c/TOOLS/EMPTY.ROM", {});
    ProcessResult run = Run({"/ROM:EMPTY.ROM", "/X", "/NR"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ws.Read("c/TOOLS/DOSROM"), Wrapped({}));
    EXPECT_EQ(FlashRequestData(), FlashRequest(0x0002, 24, "\\TOOLS\\DOSROM"));
}

TEST_F(ToolRunTest, ProgramAtTheDriveRootStagesThere) {
    ws.Write("c/TOLVEX.EXE", package);
    RunOptions options({"/NR"});
    options.program = "C:\\TOLVEX.EXE";
    ProcessResult run = Run(options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ws.Read("c/DOSROM"), package);
    // 23 bytes: RequestSize 17h, the image offset of the own record.
    Bytes request = FlashRequestData();
    EXPECT_EQ(request, FlashRequest(0, OwnImageOffset(), "\\DOSROM"));
    EXPECT_EQ(request.size(), 23u);
}

TEST_F(ToolRunTest, ExistingStagingFileIsReplaced) {
    ws.Write("c/TOOLS/DOSROM", Bytes(package.size() + 4096, 0xEE));
    ProcessResult run = Run({"/NR"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ws.Read("c/TOOLS/DOSROM"), package);
}

TEST_F(ToolRunTest, StagingFileThatCannotBeWrittenEndsTheRun) {
    ws.Path("c/TOOLS/DOSROM/x"); // a folder stands where the file would go
    ProcessResult run = Run({"/NR"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.rfind(Banner + std::string("PackFilePath=C:\\TOOLS\\TOLVEX.EXE\n") + Finding + Copying, 0), 0u)
        << run.out;
    EXPECT_NE(run.out.find("DOSROM"), std::string::npos) << "the message names the staging file: " << run.out;
    EXPECT_FALSE(HasFlashRequest());
    EXPECT_EQ(Report()["ended"], "exit");
}

TEST_F(ToolRunTest, NamedImageThatIsTheStagingFileIsNotDestroyed) {
    ws.Write("c/TOOLS/DOSROM", package);
    // DOS names ignore case: each of these names the staging file itself.
    for (const char* rom : {"/ROM:DOSROM", "/rom:dosrom", "/ROM:DosRom"}) {
        ProcessResult run = Run({rom, "/NR"});
        EXPECT_EQ(run.status, 1) << rom;
        EXPECT_EQ(ws.Read("c/TOOLS/DOSROM"), package) << rom;
        EXPECT_FALSE(HasFlashRequest()) << rom;
    }
}

} // namespace
} // namespace e2e
