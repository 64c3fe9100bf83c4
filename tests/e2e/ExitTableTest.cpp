// Every end of the tool's main flow, run as a whole on the simulated PC:
// exact standard output, exit status, the staged file, the flash request
// variable, restart or exit, pause or not.
#include <gtest/gtest.h>

#include "e2e/ToolRunFixture.h"
#include "support/UsageText.h"

namespace e2e {
namespace {

// The path line printed when the default package C:\TOOLS\TOLVEX.EXE is used.
const std::string PackagePathLine = "PackFilePath=C:\\TOOLS\\TOLVEX.EXE\n";

// A board with the demo model's information block and ACPI tables, and what
// the case needs besides.
std::string BoardWith(const std::string& extra) {
    // The demo board's base description; extra is appended, so it can add sections such as [smi]
    // after [acpi].
    return "[firmware]\nmodel = \"DEMO-B450M\"\nmajor = 1\nminor = 5\nmin_major = 1\nmin_minor = 0\n"
           "[acpi]\nsmi_command_port = 0xB2\n" +
           extra;
}

// Counts the lines that begin with start; compare checks only start.size() characters at the
// line's start, so longer lines with that prefix count too. A last line without '\n' is still
// checked, and empty text gives 0.
size_t CountLines(const std::string& text, const std::string& start) {
    size_t count = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (text.compare(at, start.size(), start) == 0) ++count;
        // Without this break, at would become npos + 1, which wraps to 0, and the loop would never
        // end.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return count;
}

TEST_F(ToolRunTest, UsageWinsOverEveryOtherSwitchAndTouchesNoHardware) {
    // /? is neither first nor last among the switches, so usage must win whatever its position.
    ProcessResult run = Run({"/NR", "/S", "/ROM:NEW.ROM", "/?", "/X"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, UsageText);
    EXPECT_EQ(Trace(), "") << "no port, memory or SMI access";
    EXPECT_FALSE(ws.Exists("c/TOOLS/DOSROM"));
    EXPECT_FALSE(HasFlashRequest());
    EXPECT_EQ(Report()["ended"], "exit");
    EXPECT_EQ(Report()["status"], 1);
}

TEST_F(ToolRunTest, NoValidInformationBlock) {
    ws.WriteText("bad-sum.toml", "[firmware]\nmodel = \"DEMO-B450M\"\nbad_checksum = true\n"
                                 "[acpi]\nsmi_command_port = 0xB2\n");
    struct Case {
        std::vector<std::string> switches;
        bool silent;
    };
    // Neither skipping the image check nor not restarting skips this check.
    const Case cases[] = {{{}, false}, {{"/S"}, true}, {{"/X", "/NR"}, false}, {{"/ALL", "/NR", "/S"}, true}};
    // A board with no firmware block and one with a bad checksum must both be refused the same way
    // under each switch set; with /S only the banner is dropped, never the message.
    for (std::string board :
         {std::string(TOLVEX_SOURCE_DIR) + "/boards/no-firmware.toml", std::string("bad-sum.toml")}) {
        for (const Case& c : cases) {
            ProcessResult run = Run(RunOptions{c.switches, board});
            EXPECT_EQ(run.status, 1) << board;
            // The message ends with "\n\r" in that order.
            EXPECT_EQ(run.out, (c.silent ? "" : Banner) + std::string("This utility is not for this platform!\n\r"))
                << board;
            EXPECT_FALSE(ws.Exists("c/TOOLS/DOSROM"));
            EXPECT_FALSE(HasFlashRequest());
        }
    }
}

TEST_F(ToolRunTest, PackageCannotBeOpened) {
    struct Case {
        std::vector<std::string> switches;
        std::string expected;
    };
    // An empty name after /ROM: still yields a path ending in a backslash; with /S neither the
    // banner nor the path line appears.
    const Case cases[] = {
        {{"/ROM:MISSING.ROM"},
         Banner + std::string("PackFilePath=C:\\TOOLS\\MISSING.ROM\nCannot get the correct path!\n")},
        {{"/ROM:"}, Banner + std::string("PackFilePath=C:\\TOOLS\\\nCannot get the correct path!\n")},
        {{"/S", "/ROM:MISSING.ROM", "/NR"}, "Cannot get the correct path!\n"},
    };
    for (const Case& c : cases) {
        ProcessResult run = Run(c.switches);
        EXPECT_EQ(run.status, 1) << c.switches[0];
        EXPECT_EQ(run.out, c.expected);
        EXPECT_FALSE(ws.Exists("c/TOOLS/DOSROM"));
        EXPECT_FALSE(HasFlashRequest());
    }
}

// The demo board's firmware accepts images from 1.00 on.
TEST_F(ToolRunTest, ImageCheckDecides) {
    const std::string WrongModel = "The BIOS file does not support this model!!\n";
    const std::string TooOld = "The version of BIOS does not support this function!!\n";
    struct Case {
        std::string model;
        std::string version;
        std::string message; // empty: accepted
    };
    // Model names are matched case-insensitively ("demo-b450m" passes), but an extra trailing dot
    // or a leading space on the image's name fails; 0.99 lies below the 1.00 minimum.
    const Case cases[] = {
        {"OTHER-BOARD", "1.10", WrongModel}, {"DEMO-B450M.", "1.10", WrongModel}, {" DEMO-B450M", "1.10", WrongModel},
        {"DEMO-B450M", "0.99", TooOld},      {"DEMO-B450M", "1.00", ""},          {"demo-b450m", "2.00", ""},
    };
    for (const Case& c : cases) {
        MakeImage("case.rom", c.model, c.version);
        Pack("case.rom", "c/TOOLS/TOLVEX.EXE");
        ProcessResult run = Run({"/NR"});
        std::string label = "[" + c.model + "] " + c.version;
        if (c.message.empty()) {
            EXPECT_EQ(run.status, 0) << label;
            EXPECT_EQ(run.out, Banner + PackagePathLine + Finding + Copying + Success) << label;
        } else {
            EXPECT_EQ(run.status, 1) << label;
            EXPECT_EQ(run.out, Banner + PackagePathLine + Finding + c.message) << label;
            EXPECT_FALSE(ws.Exists("c/TOOLS/DOSROM")) << label;
            EXPECT_FALSE(HasFlashRequest()) << label;
            // The same package is run again with /S, so the output is the failure message alone.
            ProcessResult silent = Run({"/S", "/NR"});
            EXPECT_EQ(silent.status, 1) << label;
            EXPECT_EQ(silent.out, c.message) << label << ": /S never hides a failure";
        }
    }
}

// The running model is compared without its trailing dots; the image's
// name is taken as stored.
TEST_F(ToolRunTest, RunningModelWithTrailingDotsAcceptsTheImage) {
    // The board reports its model with two trailing dots, while the packed image carries the name
    // without them.
    ws.WriteText("dots.toml",
                 "[firmware]\nmodel = \"DEMO-B450M..\"\nmajor = 1\nminor = 5\nmin_major = 1\nmin_minor = 0\n"
                 "[acpi]\nsmi_command_port = 0xB2\n");
    ProcessResult run = Run(RunOptions{{"/NR"}, "dots.toml"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, Banner + PackagePathLine + Finding + Copying + Success);
    EXPECT_EQ(ws.Read("c/TOOLS/DOSROM"), package);
    EXPECT_TRUE(HasFlashRequest());
}

TEST_F(ToolRunTest, PackageWithoutPlaceOffsetRecord) {
    // The program holds a '$' and "$OFF" but never the whole record signature, so the search must
    // not accept a partial match; the output shows the copy line but no Finding line.
    ws.Write("c/TOOLS/PLAIN.EXE", TextBytes("a program without the record, $ and $OFF only"));
    RunOptions options{{"/X", "/NR"}};
    options.program = "C:\\TOOLS\\PLAIN.EXE";
    ProcessResult run = Run(options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, Banner + std::string("PackFilePath=C:\\TOOLS\\PLAIN.EXE\n") + Copying +
                           "Could not find Place_Offset sturct !!\n");
    EXPECT_FALSE(ws.Exists("c/TOOLS/DOSROM"));
    EXPECT_FALSE(HasFlashRequest());
}

TEST_F(ToolRunTest, FlashRequestNotWritten) {
    struct Case {
        std::string smi;
        size_t portWrites; // writes of EFh to the SMI command port
    };
    // With no handler or a plain failure code the command port is written once; two 87h answers
    // give exactly two writes, so the tool repeats once and then gives up.
    const Case cases[] = {
        {"[smi]\nhandler = false\n", 1},
        {"[smi]\nset_status = [0x87, 0x87]\n", 2},
        {"[smi]\nset_status = [0x09]\n", 1},
        {"[smi]\nset_status = [0x80]\n", 1}, // any code in bits 8-15 is a failure
    };
    for (const Case& c : cases) {
        ws.WriteText("board.toml", BoardWith(c.smi));
        ProcessResult run = Run(RunOptions{{"/NR"}, "board.toml"});
        EXPECT_EQ(run.status, 1) << c.smi;
        EXPECT_EQ(run.out, Banner + PackagePathLine + Finding + Copying + "Set Varible Fail !!\n\r") << c.smi;
        // Each SMI request shows up in the trace as one OUT8 line to port B2h with value EFh.
        EXPECT_EQ(CountLines(Trace(), "OUT8 00B2 EF"), c.portWrites) << c.smi;
        EXPECT_FALSE(HasFlashRequest()) << c.smi;
        EXPECT_TRUE(Report()["variables_set"].empty()) << c.smi;
        // A failed variable write still leaves the staged file in place.
        EXPECT_EQ(ws.Read("c/TOOLS/DOSROM"), package) << "the staged file stays";
    }
}

TEST_F(ToolRunTest, SuccessWithNoRebootExits) {
    ProcessResult run = Run({"/NR"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Banner + PackagePathLine + Finding + Copying + Success);
    EXPECT_EQ(ws.Read("c/TOOLS/DOSROM"), package) << "the own package, byte for byte";
    // The flags are 0 because /X is not given, and the offset is the tool's own image offset
    // inside its package.
    EXPECT_EQ(FlashRequestData(), FlashRequest(0, OwnImageOffset(), "\\TOOLS\\DOSROM"));
    nlohmann::json report = Report();
    EXPECT_EQ(report["ended"], "exit");
    EXPECT_EQ(report["status"], 0);
    EXPECT_EQ(report["paused"], false);
    EXPECT_EQ(report["warm_boot_flag"], 0);
    // Size 35 is the 9 header bytes plus "\TOOLS\DOSROM" in UTF-16: 13 characters * 2 = 26, and 9
    // + 26 = 35.
    ASSERT_EQ(report["variables_set"].size(), 1u);
    EXPECT_EQ(report["variables_set"][0]["name"], "NoxELUtility");
    EXPECT_EQ(report["variables_set"][0]["guid"], "bbd1fc96-035d-41e6-a79c-7c5f9dac5108");
    EXPECT_EQ(report["variables_set"][0]["attributes"], 7);
    EXPECT_EQ(report["variables_set"][0]["size"], 35);
}

TEST_F(ToolRunTest, SuccessWithoutNoRebootPausesAndRestarts) {
    ProcessResult run = Run(std::vector<std::string>{});
    EXPECT_EQ(run.status, 0) << "a warm restart counts as 0";
    EXPECT_EQ(run.out, Banner + PackagePathLine + Finding + Copying + Success + PausePrompt);
    EXPECT_EQ(ws.Read("c/TOOLS/DOSROM"), package);
    EXPECT_EQ(FlashRequestData(), FlashRequest(0, OwnImageOffset(), "\\TOOLS\\DOSROM"));
    nlohmann::json report = Report();
    EXPECT_EQ(report["ended"], "restart");
    EXPECT_TRUE(report["status"].is_null());
    EXPECT_EQ(report["paused"], true);
    // The run ends by restart, not exit, so there is no status; the warm boot flag holds the value
    // written before the restart.
    EXPECT_EQ(report["warm_boot_flag"], 0x1234);
}

} // namespace
} // namespace e2e
