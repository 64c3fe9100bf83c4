// The DOS layer: drive letters, backslash paths and case-insensitive names
// on host folders, file modes, text mode, handle 1 and "pause".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/dos/DosServices.h"

namespace {

namespace fs = std::filesystem;

class DosTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("tolvex-sim-dos-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "c" / "Tools" / "sub");
        fs::create_directories(root / "d" / "IMG");
        Host("c/Tools/Bios.Rom", "ROM");
        Host("d/IMG/new.rom", "NEW");
        config.drives = {{'C', (root / "c").string()}, {'d', (root / "d").string()}};
        config.currentDirectory = "\\TOOLS";
        console.out = &out;
        console.in = &in;
        dos = std::make_unique<host::DosServices>(config, console);
    }
    void TearDown() override {
        dos.reset();
        fs::remove_all(root);
    }
    void Host(const std::string& name, const std::string& bytes) {
        std::ofstream(root / name, std::ios::binary) << bytes;
    }
    std::string HostBytes(const std::string& name) {
        std::ifstream file(root / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    std::unique_ptr<platform::File> Open(const char* path, const char* mode) {
        return std::unique_ptr<platform::File>(dos->Open(path, mode));
    }

    fs::path root;
    host::DosConfig config;
    host::HostConsole console;
    std::ostringstream out;
    std::istringstream in;
    std::unique_ptr<host::DosServices> dos;
};

TEST_F(DosTest, PathsMapToHostFolders) {
    struct Case {
        const char* dos;
        const char* host; // relative to the test folder; "" when it does not resolve
    } cases[] = {
        {"C:\\TOOLS\\BIOS.ROM", "c/Tools/Bios.Rom"},
        {"c:\\tools\\bios.rom", "c/Tools/Bios.Rom"},
        {"c:/Tools/./sub/../BIOS.ROM", "c/Tools/Bios.Rom"},
        {"BIOS.ROM", "c/Tools/Bios.Rom"}, // current directory of the current drive
        {"\\TOOLS\\bios.rom", "c/Tools/Bios.Rom"},
        {"D:\\img\\NEW.ROM", "d/IMG/new.rom"},
        {"d:new.rom", "d/NEW.ROM"},              // D: is at its root: a new file there
        {"C:\\TOOLS\\dosrom", "c/Tools/DOSROM"}, // new files get upper-case names
        {"\\..\\..\\TOOLS\\BIOS.ROM", "c/Tools/Bios.Rom"},
        {"E:\\X.BIN", ""},       // drive not mapped
        {"C:\\NOPE\\X.BIN", ""}, // folder missing
        {"C:\\TOOLS\\", ""},     // a folder, not a file
        {"C:\\TOOLS\\A?.BIN", ""},
    };
    for (const Case& c : cases) {
        std::optional<std::string> host = dos->Paths().Resolve(c.dos);
        if (*c.host == '\0') {
            EXPECT_FALSE(host.has_value()) << c.dos;
        } else {
            EXPECT_EQ(host.value_or("none"), (root / c.host).string()) << c.dos;
        }
    }
}

TEST_F(DosTest, OpenModes) {
    EXPECT_EQ(Open("C:\\TOOLS\\MISSING.BIN", "rb"), nullptr);
    EXPECT_EQ(Open("C:\\TOOLS", "rb"), nullptr);
    EXPECT_EQ(Open("C:\\TOOLS\\BIOS.ROM", "x"), nullptr);
    {
        auto file = Open("C:\\TOOLS\\dosrom", "wb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->Write("AB\nC", 4), 4u);
    }
    EXPECT_EQ(HostBytes("c/Tools/DOSROM"), "AB\nC");
    {
        auto file = Open("c:\\tools\\DosRom", "r+b");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetByte(), 'A');
        EXPECT_EQ(file->Write("x", 1), 1u); // one position for reading and writing
        EXPECT_EQ(file->GetByte(), '\n');
        EXPECT_TRUE(file->Seek(0, platform::SeekFrom::End));
        EXPECT_EQ(file->Tell(), 4);
        EXPECT_FALSE(file->Seek(-10, platform::SeekFrom::Start));
    }
    EXPECT_EQ(HostBytes("c/Tools/DOSROM"), "Ax\nC");
    {
        auto file = Open("C:\\TOOLS\\DOSROM", "ab");
        file->Write("!", 1);
    }
    EXPECT_EQ(HostBytes("c/Tools/DOSROM"), "Ax\nC!");
}

TEST_F(DosTest, TextModeTranslatesLineEnds) {
    {
        auto file = Open("C:\\REPORT.LOG", "w");
        ASSERT_NE(file, nullptr);
        file->Write("a\nb\n", 4);
    }
    EXPECT_EQ(HostBytes("c/REPORT.LOG"), "a\r\nb\r\n");
    Host("c/T.TXT", "one\r\ntwo\rx\nlast");
    auto file = Open("C:\\T.TXT", "r+");
    ASSERT_NE(file, nullptr);
    char line[16];
    const char* expected[] = {"one\n", "two\rx\n", "last"};
    for (const char* e : expected) {
        ASSERT_TRUE(file->ReadLine(line, sizeof line));
        EXPECT_STREQ(line, e);
    }
    EXPECT_FALSE(file->ReadLine(line, sizeof line));
    EXPECT_EQ(file->GetByte(), -1);
    // a short buffer takes size - 1 bytes
    file->Seek(0, platform::SeekFrom::Start);
    ASSERT_TRUE(file->ReadLine(line, 3));
    EXPECT_STREQ(line, "on");
    char bytes[8];
    EXPECT_EQ(file->Read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "e\ntw");
}

TEST_F(DosTest, FilesLeftOpenAreClosedAtTheEnd) {
    platform::File* file = dos->Open("C:\\LEFT.BIN", "wb");
    ASSERT_NE(file, nullptr);
    file->Write("data", 4);
    EXPECT_EQ(dos->OpenFiles(), 1u);
    dos->CloseAll();
    EXPECT_EQ(dos->OpenFiles(), 0u);
    EXPECT_EQ(HostBytes("c/LEFT.BIN"), "data");
}

TEST_F(DosTest, StandardOutputDeviceInfoAndPause) {
    dos->WriteStdout("hi\n", 3);
    EXPECT_EQ(out.str(), "hi\n");
    EXPECT_EQ(dos->StdoutDeviceInfo() & 0x80, 0) << "redirected: a file";
    console.outIsTerminal = true;
    EXPECT_EQ(host::DosServices(config, console).StdoutDeviceInfo() & 0x80, 0x80);

    in.str("\nrest\n");
    out.str("");
    EXPECT_EQ(dos->RunCommand("pause"), 0);
    EXPECT_EQ(out.str(), "Press any key to continue . . .\r\n");
    EXPECT_EQ(dos->RunCommand("PAUSE"), 0);
    EXPECT_EQ(dos->RunCommand("pause"), 0) << "end of input ends the wait";
    EXPECT_EQ(dos->PauseCount(), 3);
    EXPECT_EQ(dos->RunCommand("format c:"), 1);
}

} // namespace

namespace {

// A file opened for writing is never opened through a link, of any kind; a
// file opened for reading may be. Nothing outside is written or created.
TEST_F(DosTest, FilesAreNeverWrittenThroughALink) {
    Host("outside", "keep");
    const std::pair<const char*, fs::path> targets[] = {
        {"to a file", root / "outside"}, {"dangling", root / "absent"}, {"to a device", "/dev/null"}};
    for (const auto& [kind, target] : targets) {
        for (const char* mode : {"wb", "w", "ab", "r+b", "w+b"}) {
            SCOPED_TRACE(std::string(kind) + ", " + mode);
            fs::remove(root / "c" / "LINK.BIN");
            fs::create_symlink(target, root / "c" / "LINK.BIN");
            EXPECT_EQ(Open("C:\\LINK.BIN", mode), nullptr);
            EXPECT_EQ(HostBytes("outside"), "keep");
            EXPECT_FALSE(fs::exists(root / "absent"));
        }
    }
    fs::remove(root / "c" / "LINK.BIN");
    fs::create_symlink(root / "outside", root / "c" / "LINK.BIN");
    auto read = Open("C:\\LINK.BIN", "rb");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetByte(), 'k');
}

// Each new file gets a name of its own in the folder, created new: never a
// name a file or link already has; the name is appended to the folder.
TEST_F(DosTest, CreateUniqueMakesANewFileEachTime) {
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        char path[32] = "C:\\TOOLS\\";
        std::unique_ptr<platform::File> file(dos->CreateUnique(path, sizeof path));
        ASSERT_NE(file, nullptr);
        std::string name = std::string(path).substr(9);
        ASSERT_EQ(name.size(), 12u) << name;
        EXPECT_EQ(name.substr(8), ".$$$");
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(file->Write("x", 1), 1u);
    }
    for (const std::string& name : names) EXPECT_EQ(HostBytes("c/Tools/" + name), "x");

    char tooSmall[12] = "C:\\TOOLS\\";
    EXPECT_EQ(dos->CreateUnique(tooSmall, sizeof tooSmall), nullptr);
    char noFolder[32] = "C:\\TOOLS";
    EXPECT_EQ(dos->CreateUnique(noFolder, sizeof noFolder), nullptr);
    char missing[32] = "C:\\NOWHERE\\";
    EXPECT_EQ(dos->CreateUnique(missing, sizeof missing), nullptr);
}

// A file renamed into place and then replaced or removed by someone else is
// named by ReplacedFiles; one the program itself moved on or removed is not.
TEST_F(DosTest, ReplacedFilesAreThoseOthersChanged) {
    auto stage = [&](const char* name, const char* to) {
        delete dos->Open(name, "wb");
        ASSERT_TRUE(dos->Rename(name, to));
    };
    stage("C:\\A.TMP", "C:\\KEPT");
    stage("C:\\B.TMP", "C:\\REPLACED");
    stage("C:\\C.TMP", "C:\\REMOVED");
    stage("C:\\D.TMP", "C:\\OWN");
    Host("c/NEW", "other");
    fs::rename(root / "c" / "NEW", root / "c" / "REPLACED");
    fs::remove(root / "c" / "REMOVED");
    EXPECT_TRUE(dos->Remove("C:\\OWN"));
    EXPECT_EQ(dos->ReplacedFiles(), (std::vector<std::string>{"C:\\REPLACED", "C:\\REMOVED"}));
}

// What the program writes reaches a terminal with control characters
// escaped, line layout kept; a file gets every byte.
TEST_F(DosTest, StandardOutputToATerminalIsEscaped) {
    static const char kWritten[] = "A\x1B[2J\a\x7F\xC2\x9B"
                                   "B\r\n\tC\b\xC3\xA9\n";
    const std::string written(kWritten, sizeof kWritten - 1);
    dos->WriteStdout(written.data(), written.size());
    EXPECT_EQ(out.str(), written);
    out.str("");
    console.outIsTerminal = true;
    host::DosServices terminal(config, console);
    terminal.WriteStdout(written.data(), written.size());
    EXPECT_EQ(out.str(), "A\\x1B[2J\\x07\\x7F\\xC2\\x9BB\r\n\tC\b\xC3\xA9\n");
}

} // namespace
