// Nothing written where it does not belong: links planted at every name the
// programs write, runs staging into one folder at once, signals and a
// closed standard output, results that cannot be written, and text from
// outside shown escaped in every family of messages.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/ToolRunFixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char* const kRequestFile = "NoxELUtility-bbd1fc96-035d-41e6-a79c-7c5f9dac5108";

std::vector<std::string> TolvexPcArgv(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TOLVEX_PC_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::vector<std::string> RunArgsIn(const std::string& nvram, std::vector<std::string> extra,
                                   std::vector<std::string> tail) {
    std::vector<std::string> args{"run", "--drive", "C=c", "--nvram", nvram};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("--");
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
}

bool IsLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }
bool IsFile(const std::string& path) { return fs::is_regular_file(fs::symlink_status(path)); }

// Names in a folder that look like temporary files of a write under way.
std::vector<std::string> Temporaries(const std::string& folder, const std::string& planted = "") {
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name == planted) continue;
        bool temporary = name.find(".partial") != std::string::npos || name.find(".$$$") != std::string::npos ||
                         (name.rfind(".tolvex-nvram.", 0) == 0 && name != ".tolvex-nvram.lock");
        if (temporary) found.push_back(name);
    }
    return found;
}

class Places : public ToolRunTest {};

// A link at each name the programs write, of each kind: to a file outside,
// dangling, to a device. Nothing outside is written or created; a link at a
// name the programs own is replaced, one at a name they no longer use (the
// fixed temporary names of before) is left alone, and a lock file that is a
// link is refused.
TEST_F(Places, LinksAtEveryNameTheProgramsWrite) {
    const Bytes outside{'k', 'e', 'e', 'p'};
    ws.Write("outside/target", outside);
    enum Left { Stays, Replaced };
    struct Row {
        const char* what;
        std::string planted;
        std::vector<std::string> args;
        int status; // for a link to a file or a dangling one
        Left left;
        int deviceStatus; // for a link to /dev/null
        Left deviceLeft;
        std::string line; // expected on standard error (for the device when the statuses differ)
    };
    const std::vector<std::string> run = RunArgsIn("nv", {}, {"C:\\TOOLS\\TOLVEX.EXE", "/NR"});
    const std::vector<std::string> pack = {"pack", "--program", TolvexProgramPath(), "--image", "update.rom",
                                           "-o",   "out.exe"};
    const std::vector<std::string> image = {"make-image", "--model", "M", "--version", "1.0", "-o", "x.rom"};
    const std::vector<Row> rows = {
        {"the NVRAM lock", "nv/.tolvex-nvram.lock", run, 2, Stays, 2, Stays,
         "cannot create the lock file (it is a symbolic link)"},
        {"the NVRAM temporary name of before", "nv/.tolvex-nvram.tmp", run, 0, Stays, 0, Stays, ""},
        {"a variable's file", std::string("nv/") + kRequestFile, run, 0, Replaced, 0, Replaced, ""},
        {"the staging copy's name of before", "c/TOOLS/DOSROM.$$$", run, 0, Stays, 0, Stays, ""},
        {"the staging file", "c/TOOLS/DOSROM", run, 0, Replaced, 1, Stays, ""},
        {"--report", "report.json", RunArgsIn("nv", {"--report", "report.json"}, {"C:\\TOOLS\\TOLVEX.EXE", "/NR"}), 0,
         Replaced, 2, Stays, "report.json is not a regular file"},
        {"--trace", "trace.txt", RunArgsIn("nv", {"--trace", "trace.txt"}, {"C:\\TOOLS\\TOLVEX.EXE", "/NR"}), 0,
         Replaced, 2, Stays, "trace.txt is not a regular file"},
        {"pack -o", "out.exe", pack, 0, Replaced, 2, Stays, "out.exe is not a regular file"},
        {"pack's temporary name of before", "out.exe.partial", pack, 0, Stays, 0, Stays, ""},
        {"make-image -o", "x.rom", image, 0, Replaced, 2, Stays, "x.rom is not a regular file"},
    };
    const std::pair<const char*, std::string> kinds[] = {{"to a file", ws.Path("outside/target")},
                                                         {"dangling", ws.Path("outside/absent")},
                                                         {"to a device", "/dev/null"}};
    for (const Row& row : rows) {
        for (const auto& [kind, target] : kinds) {
            SCOPED_TRACE(std::string(row.what) + ", " + kind);
            for (const char* name : {"nv", "c/TOOLS/DOSROM", "report.json", "trace.txt", "out.exe", "x.rom"}) {
                fs::remove_all(ws.Path(name));
            }
            for (const Row& other : rows) fs::remove(ws.Path(other.planted));
            fs::create_directories(ws.Path("nv"));
            fs::create_symlink(target, ws.Path(row.planted));
            bool device = target == "/dev/null";

            ProcessResult result = ws.TolvexPc(row.args);

            EXPECT_EQ(result.status, device ? row.deviceStatus : row.status) << result.err;
            if (!row.line.empty() && (row.status == 2 || device)) {
                EXPECT_NE(result.err.find(row.line), std::string::npos) << result.err;
            }
            EXPECT_EQ(ws.Read("outside/target"), outside);
            EXPECT_FALSE(fs::exists(ws.Path("outside/absent")));
            struct stat info;
            EXPECT_TRUE(::stat("/dev/null", &info) == 0 && S_ISCHR(info.st_mode));
            Left left = device ? row.deviceLeft : row.left;
            EXPECT_TRUE(left == Stays ? IsLink(ws.Path(row.planted)) : IsFile(ws.Path(row.planted)));
            std::string folder = fs::path(ws.Path(row.planted)).parent_path().string();
            std::string planted = fs::path(row.planted).filename().string();
            EXPECT_TRUE(Temporaries(folder, planted).empty()) << Temporaries(folder, planted).front();
        }
    }
}

// A lock file that is a FIFO, or a hard link to a file elsewhere, is not
// opened for the lock: the run is refused and the other file keeps its bytes.
TEST_F(Places, LockFileThatIsNotAFileOfItsOwnIsRefused) {
    ws.Write("outside", Bytes{'k', 'e', 'e', 'p'});
    const std::pair<const char*, std::function<void()>> kinds[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(ws.Path("nv/.tolvex-nvram.lock").c_str(), 0644), 0); }},
        {"a hard link", [&] { fs::create_hard_link(ws.Path("outside"), ws.Path("nv/.tolvex-nvram.lock")); }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        fs::remove_all(ws.Path("nv"));
        fs::create_directories(ws.Path("nv"));
        make();
        ProcessResult run = ws.TolvexPc(RunArgsIn("nv", {}, {"C:\\TOOLS\\TOLVEX.EXE", "/NR"}));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "tolvex-pc: nv/.tolvex-nvram.lock: cannot create the lock file (it is not a regular file "
                           "of its own)\n");
        EXPECT_EQ(ws.Read("outside"), (Bytes{'k', 'e', 'e', 'p'}));
        EXPECT_FALSE(ws.Exists("c/TOOLS/DOSROM"));
    }
}

// Temporary files a killed run left in the NVRAM folder go with the next
// run (which holds the lock, so none is another's under way); a link of
// that name goes as a link, what it names stays.
TEST_F(Places, TemporariesOfAKilledRunGoWithTheNextRun) {
    ws.Write("outside", Bytes{'k'});
    ws.Write("nv/.tolvex-nvram.4242.0badf00d.tmp", Bytes{7, 0, 0});
    fs::create_symlink(ws.Path("outside"), ws.Path("nv/.tolvex-nvram.4243.0badf00d.tmp"));
    ProcessResult run = ws.TolvexPc(RunArgsIn("nv", {}, {"C:\\TOOLS\\TOLVEX.EXE", "/NR"}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Temporaries(ws.Path("nv")).empty()) << Temporaries(ws.Path("nv")).front();
    EXPECT_EQ(ws.Read("outside"), Bytes{'k'});
    EXPECT_TRUE(HasFlashRequest());
}

// The staging file (C:\TOOLS\DOSROM) and the two packages two runs stage.
class TwoPackages : public ToolRunTest {
protected:
    void SetUp() override {
        ToolRunTest::SetUp();
        MakeImage("a.rom", "DEMO-B450M", "1.10", "8388608");
        Pack("a.rom", "c/TOOLS/A.EXE");
        MakeImage("c/TOOLS/B.ROM", "DEMO-B450M", "1.20", "8388608");
        ownPackage = ws.Read("c/TOOLS/A.EXE");
        namedImage = ws.Read("c/TOOLS/B.ROM");
        ASSERT_NE(Bytes(ownPackage.end() - 32 - namedImage.size(), ownPackage.end() - 32), namedImage);
    }

    // Which package DOSROM holds whole: 'A', 'B', or '?' for anything else.
    char Staged() const {
        if (!ws.Exists("c/TOOLS/DOSROM")) return '?';
        Bytes dosrom = ws.Read("c/TOOLS/DOSROM");
        if (dosrom == ownPackage) return 'A';
        if (dosrom.size() == namedImage.size() + 56 && Bytes(dosrom.begin() + 24, dosrom.end() - 32) == namedImage) {
            return 'B';
        }
        return '?';
    }

    Bytes ownPackage, namedImage;
};

// Two runs with NVRAM folders of their own stage into one folder at once,
// at several gaps between their starts: DOSROM is always one whole
// package, no copy is left, and the run whose package it holds succeeded.
TEST_F(TwoPackages, RunsStagingIntoOneFolderNeverMixTheirCopies) {
    for (int gap : {0, 2, 10, 40}) {
        SCOPED_TRACE("second run " + std::to_string(gap) + " ms later");
        for (const char* name : {"c/TOOLS/DOSROM", "nv1", "nv2"}) fs::remove_all(ws.Path(name));
        Child a(TolvexPcArgv(RunArgsIn("nv1", {}, {"C:\\TOOLS\\A.EXE", "/NR"})), ws.Path("."));
        std::this_thread::sleep_for(std::chrono::milliseconds(gap));
        Child b(TolvexPcArgv(RunArgsIn("nv2", {}, {"C:\\TOOLS\\A.EXE", "/ROM:B.ROM", "/NR"})), ws.Path("."));
        ProcessResult first = a.Finish(), second = b.Finish();
        EXPECT_TRUE(first.status == 0 || first.status == 4) << first.err;
        EXPECT_TRUE(second.status == 0 || second.status == 4) << second.err;
        char staged = Staged();
        ASSERT_NE(staged, '?');
        EXPECT_EQ(staged == 'A' ? first.status : second.status, 0);
        EXPECT_TRUE(Temporaries(ws.Path("c/TOOLS")).empty());
    }
}

// A run whose DOSROM another run replaced before it ended does not end in
// success: it names the file, its report lists it, and its status is 4.
TEST_F(TwoPackages, ARunWhoseStagingFileWasReplacedDoesNotSucceed) {
    Child a(TolvexPcArgv(RunArgsIn("nv1", {"--report", "a.json"}, {"C:\\TOOLS\\A.EXE"})), ws.Path("."));
    ASSERT_TRUE(a.WaitFor("Press any key to continue"));
    ProcessResult b = ws.TolvexPc(RunArgsIn("nv2", {}, {"C:\\TOOLS\\A.EXE", "/ROM:B.ROM", "/NR"}));
    EXPECT_EQ(b.status, 0) << b.err;
    a.Input("\n");
    ProcessResult first = a.Finish();
    EXPECT_EQ(first.status, 4);
    EXPECT_EQ(first.err,
              "tolvex-pc: C:\\TOOLS\\DOSROM was replaced or removed by another program after this run wrote it\n");
    Bytes text = ws.Read("a.json");
    nlohmann::json report = nlohmann::json::parse(text.begin(), text.end());
    EXPECT_EQ(report["ended"], "restart");
    EXPECT_EQ(report["replaced_files"], nlohmann::json::array({"C:\\TOOLS\\DOSROM"}));
    EXPECT_EQ(Staged(), 'B');
}

// SIGHUP ends a run as SIGTERM does, at every stage: the report says
// "interrupted", no copy is left, and DOSROM is absent or whole.
TEST_F(Places, HangupEndsTheRunLikeSigterm) {
    MakeImage("c/TOOLS/BIG.ROM", "DEMO-B450M", "1.20", "67108864");
    struct Stage {
        const char* what;
        std::vector<std::string> tail;
        std::string waitFor;
    } stages[] = {
        {"at the copy", {"C:\\TOOLS\\TOLVEX.EXE", "/ROM:BIG.ROM"}, "Copying file"},
        {"at the pause", {"C:\\TOOLS\\TOLVEX.EXE"}, "Press any key to continue"},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.what);
        for (const char* name : {"c/TOOLS/DOSROM", "nv", "report.json"}) fs::remove_all(ws.Path(name));
        Child child(TolvexPcArgv(RunArgsIn("nv", {"--report", "report.json"}, stage.tail)), ws.Path("."));
        ASSERT_TRUE(child.WaitFor(stage.waitFor));
        child.Signal(SIGHUP);
        ProcessResult run = child.Finish();
        EXPECT_EQ(run.status, 128 + SIGHUP) << run.err;
        EXPECT_NE(run.err.find("tolvex-pc: interrupted (SIGHUP)\n"), std::string::npos) << run.err;
        EXPECT_EQ(Report()["ended"], "interrupted");
        EXPECT_TRUE(Temporaries(ws.Path("c/TOOLS")).empty());
        EXPECT_TRUE(Temporaries(ws.Path("nv")).empty());
        if (ws.Exists("c/TOOLS/DOSROM")) {
            EXPECT_EQ(ws.Read("c/TOOLS/DOSROM").size(), stage.tail.size() == 1 ? package.size() : 67108864u + 56);
        }
    }
    // At the pause the request was set: the report says so.
    EXPECT_EQ(Report()["variables_set"].size(), 1u);
}

// Standard output closed before the run starts: the run goes on to its end
// and its report; the writes to standard output simply fail.
TEST_F(Places, ClosedStandardOutputIsAWriteErrorTheRunSurvives) {
    ProcessResult run = RunWithClosedOutput(
        TolvexPcArgv(RunArgsIn("nv", {"--report", "report.json"}, {"C:\\TOOLS\\TOLVEX.EXE", "/NR"})), ws.Path("."));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Report()["ended"], "exit");
    EXPECT_EQ(ws.Read("c/TOOLS/DOSROM"), package);
    EXPECT_TRUE(HasFlashRequest());
}

// A signal during pack ends it with 128 + the signal and leaves neither the
// output nor a part of it.
TEST_F(Places, InterruptedPackLeavesNothing) {
    ws.Write("big.rom", {});
    fs::resize_file(ws.Path("big.rom"), 512u << 20);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        Child child(TolvexPcArgv({"pack", "--program", TolvexProgramPath(), "--image", "big.rom", "--allow-unchecked",
                                  "-o", "out.exe"}),
                    ws.Path("."));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Temporaries(ws.Path(".")).empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(Temporaries(ws.Path(".")).empty()) << "pack began no file";
        child.Signal(signal);
        ProcessResult packed = child.Finish();
        EXPECT_EQ(packed.status, 128 + signal) << packed.err;
        EXPECT_TRUE(Temporaries(ws.Path(".")).empty());
        EXPECT_FALSE(ws.Exists("out.exe"));
    }
}

// --report and --trace naming one file are refused before the run; a
// report that cannot be written after the run keeps the tool's status and
// says that the report is missing.
TEST_F(Places, ReportsThatCannotBeWhatTheyShouldBe) {
    ws.Path("sub/");
    ws.WriteText("r.json", "{}\n"); // a report of before, which the link names
    for (const std::string& trace : {std::string("r.json"), std::string("sub/../r.json"), std::string("link.json")}) {
        SCOPED_TRACE(trace);
        fs::remove(ws.Path("link.json"));
        fs::create_symlink("r.json", ws.Path("link.json"));
        ProcessResult run =
            ws.TolvexPc(RunArgsIn("nv", {"--report", "r.json", "--trace", trace}, {"C:\\TOOLS\\TOLVEX.EXE", "/NR"}));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "tolvex-pc: --report and --trace name the same file r.json\n");
        EXPECT_FALSE(ws.Exists("c/TOOLS/DOSROM"));
    }

    // The report's folder is taken away while the run waits at its pause.
    ws.Path("out/");
    Child child(TolvexPcArgv(RunArgsIn("nv", {"--report", "out/report.json"}, {"C:\\TOOLS\\TOLVEX.EXE"})),
                ws.Path("."));
    ASSERT_TRUE(child.WaitFor("Press any key to continue"));
    fs::rename(ws.Path("out"), ws.Path("out.old"));
    ws.Write("out", {});
    child.Input("\n");
    ProcessResult run = child.Finish();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "tolvex-pc: the report is missing: cannot write out/report.json: Not a directory\n");
    EXPECT_TRUE(HasFlashRequest());
}

// Values that cannot be: a wait that is not a number, an NVRAM folder
// without a name, an image whose only block does not add up.
TEST_F(Places, ValuesThatCannotBeAreRefused) {
    ProcessResult made =
        ws.TolvexPc({"make-image", "--model", "M", "--version", "1.0", "--size", "65536", "-o", "bad.rom"});
    ASSERT_EQ(made.status, 0);
    Bytes bad = ws.Read("bad.rom");
    bad[65536 - 0x8000 + 20] ^= 1; // a byte of the block's fields
    ws.Write("bad.rom", bad);
    struct Row {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {RunArgsIn("nv", {"--lock-wait", "nan"}, {"C:\\TOOLS\\TOLVEX.EXE", "/NR"}),
         "tolvex-pc: --lock-wait nan is not a number of seconds from 0 to 3600\n"},
        {RunArgsIn("", {}, {"C:\\TOOLS\\TOLVEX.EXE", "/NR"}),
         "tolvex-pc: --nvram needs a folder name, not an empty one\n"},
        {{"pack", "--program", TolvexProgramPath(), "--image", "bad.rom", "-o", "out.exe"},
         "tolvex-pc: bad.rom: no valid \"$CN1368$\" block in the image (--allow-unchecked packs it anyway)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.err);
        ProcessResult result = ws.TolvexPc(row.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, row.err);
        EXPECT_FALSE(ws.Exists("c/TOOLS/DOSROM"));
        EXPECT_FALSE(ws.Exists("out.exe"));
    }
    ProcessResult unchecked = ws.TolvexPc(
        {"pack", "--program", TolvexProgramPath(), "--image", "bad.rom", "--allow-unchecked", "-o", "out.exe"});
    EXPECT_EQ(unchecked.status, 0) << unchecked.err;
}

// Every family of messages that shows text from outside, byte for byte:
// control characters escaped, nothing else changed.
TEST_F(Places, TextFromOutsideIsShownEscaped) {
    ws.Write("nv\x1B[2J", {});
    ws.Write("i\a.rom", ws.Read("update.rom"));
    ws.Write("list/A\x1B]0;x\a-bbd1fc96-035d-41e6-a79c-7c5f9dac5108", Bytes{7, 0, 0, 0, 0x41});
    ws.Write("list/S\x1B-bbd1fc96-035d-41e6-a79c-7c5f9dac5108", Bytes{7, 0});
    const std::string longName(200, 'L'); // a file name holds up to 255 bytes
    ws.Write("list/" + longName + "-bbd1fc96-035d-41e6-a79c-7c5f9dac5108", Bytes{6, 0, 0, 0});
    fs::create_directories(ws.Path("l\x1B"));
    fs::create_symlink("elsewhere", ws.Path("l\x1B/.tolvex-nvram.lock"));
    struct Row {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } rows[] = {
        {"a folder that is not", RunArgsIn("nv\x1B[2J", {}, {"C:\\TOOLS\\TOLVEX.EXE"}), 2, "",
         "tolvex-pc: --nvram nv\\x1B[2J is not a folder\n"},
        {"a board file", RunArgsIn("nv", {"--board", "b\a.toml"}, {"C:\\TOOLS\\TOLVEX.EXE"}), 2, "",
         "tolvex-pc: b\\x07.toml: cannot open the board file (No such file or directory)\n"},
        {"a report", RunArgsIn("nv", {"--report", "m\x1B/r.json"}, {"C:\\TOOLS\\TOLVEX.EXE"}), 2, "",
         "tolvex-pc: cannot write m\\x1B/r.json: No such file or directory\n"},
        {"a lock that cannot be made", RunArgsIn("l\x1B", {}, {"C:\\TOOLS\\TOLVEX.EXE"}), 2, "",
         "tolvex-pc: l\\x1B/.tolvex-nvram.lock: cannot create the lock file (it is a symbolic link)\n"},
        {"variable names",
         {"nvram", "list"},
         0,
         "A\\x1B]0;x\\x07-bbd1fc96-035d-41e6-a79c-7c5f9dac5108  attributes 0x00000007  1 bytes\n  41\n" + longName +
             "-bbd1fc96-035d-41e6-a79c-7c5f9dac5108  attributes 0x00000006  0 bytes\n",
         "tolvex-pc: NVRAM file skipped: list/S\\x1B-bbd1fc96-035d-41e6-a79c-7c5f9dac5108: shorter than its 4 "
         "attribute bytes\n"},
        {"the file inspect shows", {"inspect", "i\a.rom"}, 0, "i\\x07.rom: 65536 bytes\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ProcessResult result = ws.TolvexPc(row.args);
        EXPECT_EQ(result.status, row.status) << result.err;
        EXPECT_EQ(result.err, row.err);
        if (row.status == 0) {
            EXPECT_EQ(result.out.substr(0, row.out.size()), row.out);
        }
    }
}

// The lock's lines while another process holds it, the folder's name escaped.
TEST_F(Places, LockLinesShowTheFolderEscaped) {
    fs::create_directories(ws.Path("n\x1Bv"));
    int fd = ::open(ws.Path("n\x1Bv/.tolvex-nvram.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_EQ(::write(fd, "4242\n", 5), 5);
    ProcessResult run = ws.TolvexPc(RunArgsIn("n\x1Bv", {"--lock-wait", "0.3"}, {"C:\\TOOLS\\TOLVEX.EXE", "/NR"}));
    ::close(fd);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tolvex-pc: waiting for the NVRAM folder n\\x1Bv, in use by process 4242\n"
                       "tolvex-pc: the NVRAM folder n\\x1Bv is in use by process 4242 (waited 0.3 s)\n");
}

// The tool's own lines echo what DOS gave it (argument 0, a /ROM: name):
// on a terminal escaped, into a file byte for byte.
TEST_F(Places, ToolOutputIsEscapedOnATerminalOnly) {
    struct Row {
        std::vector<std::string> tail;
        std::string raw, escaped;
    } rows[] = {
        {{"C:\\TOOLS\\T\a.EXE", "/NR"}, "PackFilePath=C:\\TOOLS\\T\a.EXE", "PackFilePath=C:\\TOOLS\\T\\x07.EXE"},
        {{"C:\\TOOLS\\TOLVEX.EXE", "/ROM:N\x1B[31mX.ROM", "/NR"}, "N\x1B[31mX.ROM", "N\\x1B[31mX.ROM"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.escaped);
        const std::vector<std::string> args = TolvexPcArgv(RunArgsIn("nv", {}, row.tail));
        ProcessResult terminal = RunInTerminal(args, ws.Path("."));
        EXPECT_NE(terminal.out.find(row.escaped), std::string::npos) << terminal.out;
        EXPECT_EQ(terminal.out.find(row.raw), std::string::npos) << terminal.out;
        ProcessResult file = RunProcess(args, ws.Path("."));
        EXPECT_NE(file.out.find(row.raw), std::string::npos) << file.out;
    }
}

// A variable file of 1 GiB is listed with its size and its first bytes,
// within a memory limit far below its size.
TEST_F(Places, NvramListsAHugeVariableWithoutReadingItWhole) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory alone needs more address space than the
    // limit leaves; the unsanitized build checks the limit.
    GTEST_SKIP() << "AddressSanitizer cannot run under a virtual memory limit";
#endif
    ws.Write(std::string("big/Big-bbd1fc96-035d-41e6-a79c-7c5f9dac5108"), Bytes{7, 0, 0, 0, 0xAB});
    fs::resize_file(ws.Path("big/Big-bbd1fc96-035d-41e6-a79c-7c5f9dac5108"), (1u << 30) + 4);
    ProcessResult listed =
        RunProcess({"/bin/sh", "-c", "ulimit -v 400000; exec \"$0\" nvram big", TOLVEX_PC_PROGRAM}, ws.Path("."));
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out.substr(0, 89),
              "Big-bbd1fc96-035d-41e6-a79c-7c5f9dac5108  attributes 0x00000007  1073741824 bytes\n  AB 00");
    EXPECT_NE(listed.out.find("  ...\n"), std::string::npos);
}

} // namespace
} // namespace e2e
