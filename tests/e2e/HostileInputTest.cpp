// tolvex-pc against careless and hostile input: files that are not files,
// results that cannot be written, NVRAM folders in poor shape, full disks,
// signals and a second run on the same folder. Nothing the run reported as
// set may be lost, and nothing it did not own may be touched.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/ToolRunFixture.h"
#include "support/SmallDisk.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char* const kRequestFile = "NoxELUtility-bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
const char* const kRequestFileUpper = "NoxELUtility-BBD1FC96-035D-41E6-A79C-7C5F9DAC5108";

std::vector<std::string> RunArgs(std::vector<std::string> extra, std::vector<std::string> switches = {"/NR"}) {
    std::vector<std::string> args{"run", "--drive", "C=c", "--nvram", "nv"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("--");
    args.push_back("C:\\TOOLS\\TOLVEX.EXE");
    args.insert(args.end(), switches.begin(), switches.end());
    return args;
}

std::vector<std::string> TolvexPcArgv(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TOLVEX_PC_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

class HostileInput : public ToolRunTest {
public:
    void MakeFifo(const std::string& name) { ASSERT_EQ(mkfifo(ws.Path(name).c_str(), 0644), 0); }
    void MakeFolder(const std::string& name) { fs::create_directories(ws.Path(name)); }
    void MakeSparse(const std::string& name, uintmax_t size) {
        ws.Write(name, {});
        fs::resize_file(ws.Path(name), size); // no disk taken
    }
};

// One row per input: what is given, the status and the line expected, and
// what must (not) be on disk afterwards.
TEST_F(HostileInput, FilesThatAreNotFilesAndResultsThatCannotBeWritten) {
    struct Row {
        const char* what;
        std::function<void(HostileInput&)> prepare;
        std::vector<std::string> args;
        int status;
        std::string line; // on standard error
    };
    const std::vector<Row> rows = {
        {"board is a folder", [](HostileInput& t) { t.MakeFolder("boarddir"); }, RunArgs({"--board", "boarddir"}), 2,
         "boarddir is a directory"},
        {"board is a FIFO", [](HostileInput& t) { t.MakeFifo("board.fifo"); }, RunArgs({"--board", "board.fifo"}), 2,
         "board.fifo is not a regular file"},
        {"board is a device", [](HostileInput&) {}, RunArgs({"--board", "/dev/zero"}), 2,
         "/dev/zero is not a regular file"},
        {"program is a folder",
         [](HostileInput& t) { t.MakeFolder("c/TOOLS/DIR.EXE"); },
         {"run", "--drive", "C=c", "--nvram", "nv", "--", "C:\\TOOLS\\DIR.EXE", "/NR"},
         2,
         "is a directory"},
        {"program is a FIFO",
         [](HostileInput& t) { t.MakeFifo("c/TOOLS/FIFO.EXE"); },
         {"run", "--drive", "C=c", "--nvram", "nv", "--", "C:\\TOOLS\\FIFO.EXE", "/NR"},
         2,
         "is not a regular file"},
        {"report into a folder", [](HostileInput& t) { t.MakeFolder("reportdir"); }, RunArgs({"--report", "reportdir"}),
         2, "reportdir is a directory"},
        {"report into a missing folder", [](HostileInput&) {}, RunArgs({"--report", "missing/report.json"}), 2,
         "cannot write missing/report.json"},
        {"trace into a FIFO", [](HostileInput& t) { t.MakeFifo("trace.fifo"); }, RunArgs({"--trace", "trace.fifo"}), 2,
         "trace.fifo is not a regular file"},
        {"pack a folder as program",
         [](HostileInput& t) { t.MakeFolder("progdir"); },
         {"pack", "--program", "progdir", "--image", "update.rom", "-o", "out.exe"},
         2,
         "progdir is a directory"},
        {"pack a FIFO as image",
         [](HostileInput& t) { t.MakeFifo("image.fifo"); },
         {"pack", "--program", TolvexProgramPath(), "--image", "image.fifo", "-o", "out.exe"},
         2,
         "image.fifo is not a regular file"},
        {"inspect a folder",
         [](HostileInput& t) { t.MakeFolder("inspectdir"); },
         {"inspect", "inspectdir"},
         2,
         "inspectdir is a directory"},
        {"inspect a device", [](HostileInput&) {}, {"inspect", "/dev/zero"}, 2, "/dev/zero is not a regular file"},
        {"pack an image over 4 GiB",
         [](HostileInput& t) { t.MakeSparse("huge.rom", 5ull << 30); },
         {"pack", "--program", TolvexProgramPath(), "--image", "huge.rom", "-o", "out.exe"},
         2,
         "huge.rom is too big: 5368709120 bytes, at most 4294967295"},
        {"inspect a file over 4 GiB", [](HostileInput&) {}, {"inspect", "huge.rom"}, 2, "huge.rom is too big"},
        {"unknown subcommand", [](HostileInput&) {}, {"frobnicate"}, 2, "tolvex-pc: unknown subcommand 'frobnicate'"},
        {"long value with a line end",
         [](HostileInput&) {},
         {"make-image", "--model", std::string(70, 'M') + "\n\x01", "--version", "1.0", "-o", "x.rom"},
         2,
         "the model \"" + std::string(60, 'M') + "...\" is longer than 32 bytes"},
        {"control characters shown escaped",
         [](HostileInput&) {},
         {"make-image", "--model", "M", "--version", "1.\t\x01", "-o", "x.rom"},
         2,
         "--version \"1.\\t\\x01\" is not MAJOR.MINOR"},
        {"characters counted, not bytes",
         [](HostileInput&) {},
         {"run", "--drive", "C=" + Repeat("\xC3\xA9", 70), "X"},
         2,
         "--drive C=" + Repeat("\xC3\xA9", 58) + "...: no such folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(ws.Path("nv"));
        row.prepare(*this);
        ProcessResult run = ws.TolvexPc(row.args);
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_NE(run.err.find(row.line), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        // Refused before the run: nothing staged, no NVRAM folder made.
        EXPECT_FALSE(ws.Exists("c/TOOLS/DOSROM"));
        EXPECT_FALSE(ws.Exists("nv"));
        EXPECT_FALSE(ws.Exists("out.exe"));
    }
}

// A package named with /ROM: that is a FIFO or a folder is not opened: the
// tool fails as for a missing file, and nothing waits.
TEST_F(HostileInput, NamedPackageThatIsNotAFileIsNotOpened) {
    MakeFifo("c/TOOLS/NEW.ROM");
    MakeFolder("c/TOOLS/DIR.ROM");
    for (const char* name : {"/ROM:NEW.ROM", "/ROM:DIR.ROM"}) {
        SCOPED_TRACE(name);
        ProcessResult run = Run({"/NR", "/X", name});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_FALSE(ws.Exists("c/TOOLS/DOSROM"));
        EXPECT_FALSE(HasFlashRequest());
    }
}

// A board whose SMI port another device owns is refused when it loads: on
// port 92h the request's write would reset the machine.
TEST_F(HostileInput, BoardWhoseSmiPortResetsTheMachineIsRefused) {
    Bytes demo = ReadFile(TOLVEX_SOURCE_DIR "/boards/demo.toml");
    std::string board(demo.begin(), demo.end());
    size_t port = board.find("smi_command_port = 0xB2");
    ASSERT_NE(port, std::string::npos);
    ws.WriteText("reset.toml", board.replace(port, 23, "smi_command_port = 0x92"));
    ProcessResult run = Run(RunOptions({"/NR"}, "reset.toml"));
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("acpi.smi_command_port: 0x92 belongs to the A20 gate and fast reset"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(ws.Exists("c/TOOLS/DOSROM"));
}

TEST_F(HostileInput, TwoSpellingsOfTheGuidAreOneVariableAndTheNewRequestWins) {
    // The old request under the upper-case spelling, and a stale lower-case
    // copy older than it.
    ws.Write("nv/" + std::string(kRequestFile), Bytes{7, 0, 0, 0, 0xAA});
    ws.Write("nv/" + std::string(kRequestFileUpper), Bytes{7, 0, 0, 0, 0xBB});
    fs::last_write_time(ws.Path("nv/" + std::string(kRequestFile)),
                        fs::last_write_time(ws.Path("nv/" + std::string(kRequestFile))) - std::chrono::minutes(1));
    ProcessResult run = Run({"/NR"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FlashRequestData(), FlashRequest(0, OwnImageOffset(), "\\TOOLS\\DOSROM"));
    EXPECT_FALSE(ws.Exists("nv/" + std::string(kRequestFileUpper)));
    ProcessResult listed = ws.TolvexPc({"nvram", "nv"});
    EXPECT_NE(listed.out.find("\\TOOLS\\DOSROM"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("NoxELUtility", listed.out.find("NoxELUtility") + 1), std::string::npos) << listed.out;
}

TEST_F(HostileInput, UnreadableVariableFilesAreSkippedAndLeftAlone) {
    const std::string empty = "nv/Empty-bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
    const std::string volatileFile = "nv/Boot-bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
    ws.Write(empty, {});
    ws.Write(volatileFile, Bytes{6, 0, 0, 0, 1});
    ProcessResult run = Run({"/NR"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("NVRAM file skipped"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("shorter than its 4 attribute bytes"), std::string::npos) << run.err;
    ASSERT_EQ(Report()["nvram_skipped"].size(), 1u);
    EXPECT_TRUE(ws.Exists(empty));
    EXPECT_EQ(ws.Read(volatileFile), (Bytes{6, 0, 0, 0, 1}));
    EXPECT_TRUE(HasFlashRequest());
    ProcessResult listed = ws.TolvexPc({"nvram", "nv"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("NoxELUtility"), std::string::npos);
}

TEST_F(HostileInput, FullNvramDiskFailsTheRequestInsteadOfReportingSuccess) {
    SmallDisk disk(ws.Path("nv"), 4096); // one page: the lock file's
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    ProcessResult run = Run({"/NR"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("Set Varible Fail !!"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Set Varible Successfully"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    EXPECT_FALSE(HasFlashRequest());
    EXPECT_TRUE(Report()["variables_set"].empty());
}

TEST_F(HostileInput, FullStagingDiskLeavesThePreviousDosromAndNoCopy) {
    // Room for the package and half of it again: never for a second copy.
    SmallDisk disk(ws.Path("c/TOOLS"), package.size() + package.size() / 2);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    ws.Write("c/TOOLS/TOLVEX.EXE", package);
    ws.Write("c/TOOLS/DOSROM", Bytes(4096, 0x5A));
    ProcessResult run = Run({"/NR"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("Cannot write the staging file C:\\TOOLS\\DOSROM!"), std::string::npos) << run.out;
    EXPECT_EQ(ws.Read("c/TOOLS/DOSROM"), Bytes(4096, 0x5A));
    EXPECT_FALSE(ws.Exists("c/TOOLS/DOSROM.$$$"));
    EXPECT_FALSE(HasFlashRequest());
}

// Ctrl-C or SIGTERM at "Press any key": the request set before it stays,
// whole, and the report says the run was interrupted.
TEST_F(HostileInput, SignalAtThePauseKeepsTheRequestAndReportsTheInterrupt) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        fs::remove_all(ws.Path("nv"));
        Child child(TolvexPcArgv(RunArgs({"--report", "report.json"}, {})), ws.Path("."));
        ASSERT_TRUE(child.WaitFor("Press any key to continue"));
        child.Signal(signal);
        ProcessResult run = child.Finish();
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        EXPECT_EQ(Report()["ended"], "interrupted");
        EXPECT_EQ(Report()["variables_set"].size(), 1u);
        EXPECT_EQ(FlashRequestData(), FlashRequest(0, OwnImageOffset(), "\\TOOLS\\DOSROM"));
        EXPECT_EQ(ws.Read("c/TOOLS/DOSROM"), package);
        for (const fs::directory_entry& entry : fs::directory_iterator(ws.Path("nv"))) {
            std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == kRequestFile || name == ".tolvex-nvram.lock") << name;
        }
    }
}

// A second run on the same folder waits for the first, then runs; one that
// cannot get the lock in time names the holder; a signal ends the wait.
TEST_F(HostileInput, SecondRunOnTheFolderWaitsForTheFirst) {
    Child first(TolvexPcArgv(RunArgs({}, {})), ws.Path("."));
    ASSERT_TRUE(first.WaitFor("Press any key to continue"));

    ProcessResult refused =
        ws.TolvexPc(RunArgs({"--lock-wait", "0.2", "--report", "refused.json", "--trace", "refused.trace"}));
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("is in use by process"), std::string::npos) << refused.err;
    // The results' files were checked before the run and are not left behind.
    EXPECT_FALSE(ws.Exists("refused.json"));
    EXPECT_FALSE(ws.Exists("refused.trace"));

    Child interrupted(TolvexPcArgv(RunArgs({"--lock-wait", "60"})), ws.Path("."));
    ASSERT_TRUE(interrupted.WaitFor("waiting for the NVRAM folder", true));
    interrupted.Signal(SIGTERM);
    EXPECT_EQ(interrupted.Finish().status, 128 + SIGTERM);

    Child second(TolvexPcArgv(RunArgs({"--lock-wait", "60", "--report", "report.json"}, {"/NOX", "/NR"})),
                 ws.Path("."));
    ASSERT_TRUE(second.WaitFor("waiting for the NVRAM folder", true));
    first.Input("\n");
    EXPECT_EQ(first.Finish().status, 0);
    ProcessResult run = second.Finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Report()["nvram_skipped"].empty());
    // The second run's request (/NOX /NR), written after the first's.
    Bytes data = FlashRequestData();
    ASSERT_GE(data.size(), 3u);
    EXPECT_NE(data[1] | (data[2] << 8), 0);
}

// Many runs started together on one folder: each takes its turn, none reads
// another's half-written file.
TEST_F(HostileInput, ConcurrentRunsOnOneFolderAllSucceed) {
    std::vector<std::unique_ptr<Child>> runs;
    for (int i = 0; i < 6; ++i) {
        runs.push_back(std::make_unique<Child>(TolvexPcArgv(RunArgs({"--lock-wait", "120"})), ws.Path(".")));
    }
    for (auto& run : runs) {
        ProcessResult result = run->Finish();
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err.find("skipped"), std::string::npos) << result.err;
    }
    EXPECT_EQ(FlashRequestData(), FlashRequest(0, OwnImageOffset(), "\\TOOLS\\DOSROM"));
    EXPECT_EQ(ws.Read("c/TOOLS/DOSROM"), package);
}

} // namespace
} // namespace e2e
