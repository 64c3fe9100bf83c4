// The staging copy's progress line: on standard error when it is a
// terminal, redrawn in place and ended at 100%; nothing of it when standard
// error is a file; standard output the same byte for byte either way.
#include <gtest/gtest.h>

#include "e2e/Workspace.h"

namespace e2e {
namespace {

TEST(StagingProgress, ShownOnATerminalOnlyAndStandardOutputUnchanged) {
    Workspace ws;
    ws.Write("BIG.ROM", Bytes(64u << 20, 0x5A));
    const std::vector<std::string> args = {"run", "--drive", "C=" + ws.Path("."), "C:\\TOLVEX.EXE", "/ROM:BIG.ROM",
                                           "/X",  "/NR"};
    std::vector<std::string> argv{TOLVEX_PC_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());

    ProcessResult toFile = ws.TolvexPc(args);
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.err, "");

    ProcessResult onTerminal = RunWithErrorInTerminal(argv, ws.Path("."));
    ASSERT_EQ(onTerminal.status, 0) << onTerminal.err;
    EXPECT_EQ(onTerminal.out, toFile.out);
    const std::string last = "\rStaging C:\\DOSROM: 100% of 64.0 MiB, ";
    const size_t at = onTerminal.err.rfind(last);
    ASSERT_NE(at, std::string::npos) << onTerminal.err;
    // The rate, then the line's end: erase to the end of the line, a line feed (CR LF on the terminal).
    const std::string tail = onTerminal.err.substr(at + last.size());
    EXPECT_NE(tail.find(" MiB/s\033[K\r\n"), std::string::npos) << tail;
    EXPECT_EQ(onTerminal.err.find('\n'), onTerminal.err.size() - 1) << "one line, redrawn";
    EXPECT_EQ(onTerminal.err.rfind("\rStaging C:\\DOSROM:   0% of 64.0 MiB", 0), 0u) << onTerminal.err;
    EXPECT_EQ(ws.Read("DOSROM").size(), (64u << 20) + 56);
}

} // namespace
} // namespace e2e
