// Boards other than the demo board, the tool's program run directly, and
// the two output channels on a terminal.
#include <gtest/gtest.h>

#include <regex>

#include "e2e/ToolRunFixture.h"

namespace e2e {
namespace {

const std::string DemoModelBoard =
    "[firmware]\nmodel = \"DEMO-B450M\"\nmajor = 1\nminor = 5\n[acpi]\nsmi_command_port = 0xB2\n";
const std::string NoColourAdapter = "[video]\ncolour_adapter = false\n";

std::string WithoutColours(const std::string& text) {
    return std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), "");
}

std::string TerminalLines(std::string text) { return std::regex_replace(text, std::regex("\n"), "\r\n"); }

// The staging copy's progress line (standard error on the same terminal),
// redrawn in place and ended with its own line end.
std::string WithoutProgress(const std::string& text) {
    return std::regex_replace(text, std::regex("(\rStaging [^\r\n]*\x1b\\[K)+\r\n"), "");
}

const std::string SuccessOutput =
    std::string(Banner) + "PackFilePath=C:\\TOOLS\\TOLVEX.EXE\n" + Finding + Copying + Success;

TEST_F(ToolRunTest, NoColourAdapterPrintsEveryMessage) {
    ws.WriteText("plain.toml", DemoModelBoard + NoColourAdapter);
    ProcessResult run = Run(RunOptions({"/NR"}, "plain.toml"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, SuccessOutput);
    EXPECT_NE(Trace().find("IN8 03DA FF\n"), std::string::npos);

    MakeImage("other.rom", "OTHER", "1.10");
    Pack("other.rom", "c/TOOLS/TOLVEX.EXE");
    run = Run(RunOptions({"/NR"}, "plain.toml"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string(Banner) + "PackFilePath=C:\\TOOLS\\TOLVEX.EXE\n" + Finding +
                           "The BIOS file does not support this model!!\n");
}

// The older board: its valid block lies at an odd address above a damaged
// one, its SMI command port is B0h, and its firmware answers 87h to the
// first set, which the tool repeats once.
TEST_F(ToolRunTest, OlderBoardFromTheBoardsFolder) {
    MakeImage("old.rom", "DEMO-780G", "1.10");
    Pack("old.rom", "c/TOOLS/TOLVEX.EXE");
    ProcessResult run = Run(RunOptions({"/NR"}, std::string(TOLVEX_SOURCE_DIR) + "/boards/old-firmware.toml"));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, SuccessOutput);
    std::string trace = Trace();
    size_t writes = 0;
    for (size_t at = trace.find("OUT8 00B0 EF\n"); at != std::string::npos; at = trace.find("OUT8 00B0 EF\n", at + 1))
        ++writes;
    EXPECT_EQ(writes, 2u);
    EXPECT_EQ(Report()["variables_set"].size(), 1u);
    EXPECT_EQ(FlashRequestData().size(), 35u);
}

// A processor family whose set-up writes an MSR the board does not
// implement: the machine stops with a general-protection fault, which
// tolvex-pc reports apart from the tool's own statuses.
TEST_F(ToolRunTest, MachineFaultIsReportedApart) {
    ws.WriteText("fault.toml", DemoModelBoard +
                                   "[[pci.function]]\ndevice = 0x18\nvendor_id = 0x1022\ndevice_id = 0x1200\n"
                                   "class = 0x06\n");
    ProcessResult run = Run(RunOptions({"/NR"}, "fault.toml"));
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err.rfind("tolvex-pc: the machine stopped: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    nlohmann::json report = Report();
    EXPECT_EQ(report["ended"], "fault");
    EXPECT_TRUE(report["status"].is_null());
    EXPECT_TRUE(report["fault"].is_string());
    EXPECT_FALSE(HasFlashRequest());
}

TEST_F(ToolRunTest, ProgramRunDirectlyUsesItsOwnFolderAsDriveC) {
    ws.Write("direct/Tolvex.exe", package);
    std::filesystem::permissions(ws.Path("direct/Tolvex.exe"), std::filesystem::perms::owner_all);
    ProcessResult run = ws.Tolvex("direct/Tolvex.exe", {"/NR"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(Banner) + "PackFilePath=C:\\TOLVEX.EXE\n" + Finding + Copying + Success);
    EXPECT_EQ(ws.Read("direct/DOSROM"), package);

    run = ws.Tolvex("direct/Tolvex.exe", {"/C"});
    EXPECT_EQ(run.status, 0) << "the warm restart ends the program with 0";

    run = ws.Tolvex("direct/Tolvex.exe", {"/?"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.rfind("\nUsage: Tolvex <Option1 Option2 ...>\n", 0), 0u);
}

// On a terminal the console stream goes to the screen in colour and
// formatted output straight to standard output; each text appears once.
TEST_F(ToolRunTest, OnATerminalTheBannerIsYellow) {
    ws.WriteText("plain.toml", DemoModelBoard + NoColourAdapter);
    const std::vector<std::string> base{TOLVEX_PC_PROGRAM, "run", "--drive", "C=c", "--"};
    std::vector<std::string> demo = base;
    demo.insert(demo.end(), {"C:\\TOOLS\\TOLVEX.EXE", "/NR"});
    ProcessResult coloured = RunInTerminal(demo, ws.Path(""));
    EXPECT_EQ(coloured.status, 0);
    EXPECT_NE(coloured.out.find("\x1b[0;93;40mT"), std::string::npos) << "colour 14 on the screen";
    EXPECT_EQ(WithoutColours(WithoutProgress(coloured.out)), TerminalLines(SuccessOutput));

    std::vector<std::string> plain{TOLVEX_PC_PROGRAM,       "run", "--board", "plain.toml", "--drive", "C=c", "--",
                                   "C:\\TOOLS\\TOLVEX.EXE", "/NR"};
    ProcessResult uncoloured = RunInTerminal(plain, ws.Path(""));
    EXPECT_EQ(uncoloured.status, 0);
    EXPECT_EQ(WithoutProgress(uncoloured.out), TerminalLines(SuccessOutput)) << "no ConsoleStream: no colours";
}

} // namespace
} // namespace e2e
