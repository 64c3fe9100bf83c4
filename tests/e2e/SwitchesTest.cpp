// Switch evaluation seen from outside: the flash request bits, what is
// printed, pause and restart, for the tool's own package.
#include <gtest/gtest.h>

#include "e2e/ToolRunFixture.h"

namespace e2e {
namespace {

// One row of the table gives the switches, the flags word the flash request must carry, and
// whether the run restarts, shows the pause prompt, prints nothing at all, and prints the Finding
// line.
struct SwitchCase {
    std::vector<std::string> switches;
    uint16_t flags;
    bool restart;
    bool pause;
    bool silent;
    bool checked; // the image check ran
};

TEST_F(ToolRunTest, SwitchTable) {
    // Sixteen /Q switches come first, with /NR as the seventeenth. The row expects the defaults of
    // restart and pause, so /NR must go unread.
    std::vector<std::string> seventeen(16, "/Q");
    seventeen.push_back("/NR");
    const SwitchCase cases[] = {
        {{}, 0x0000, true, true, false, true},
        {{"/C"}, 0x0001, true, false, false, true},
        {{"/c", "/C"}, 0x0001, true, false, false, true},
        {{"/S"}, 0x0000, true, false, true, true},
        {{"/S", "/NR"}, 0x0000, false, false, true, true},
        {{"/X", "/NR"}, 0x0002, false, false, false, false},
        {{"/ALL", "/NR"}, 0x000A, false, false, false, false},
        {{"/ME", "/GBE", "/HOLE", "/NOX", "/NR"}, 0x8034, false, false, false, true},
        {{"/c", "/x", "/me", "/all", "/gbe", "/hole", "/nox", "/nr"}, 0x803F, false, false, false, false},
        {{"/SILENT", "/NRX", "/ROMNEW.ROM", "/CX", "FILE"}, 0x0000, true, true, false, true},
        {seventeen, 0x0000, true, true, false, true}, // only the first 16 arguments count
    };
    const uint32_t imageOffset = OwnImageOffset();
    for (const SwitchCase& c : cases) {
        std::string label;
        for (const std::string& s : c.switches) label += s + " ";
        ProcessResult run = Run(c.switches);
        std::string expected;
        if (!c.silent) {
            // Silent rows expect no output at all. The others expect these exact bytes, with
            // Finding only when the image check ran and the prompt only when the run pauses.
            expected = std::string(Banner) + "PackFilePath=C:\\TOOLS\\TOLVEX.EXE\n" + (c.checked ? Finding : "") +
                       Copying + Success + (c.pause ? PausePrompt : "");
        }
        EXPECT_EQ(run.status, 0) << label;
        EXPECT_EQ(run.out, expected) << label;
        // Every row, /S and /NR ones included, leaves a request naming \TOOLS\DOSROM. For example,
        // /ALL gives 0x000A, which is the /X bit 0x0002 plus 0x0008.
        EXPECT_EQ(FlashRequestData(), FlashRequest(c.flags, imageOffset, "\\TOOLS\\DOSROM")) << label;
        nlohmann::json report = Report();
        EXPECT_EQ(report["ended"], c.restart ? "restart" : "exit") << label;
        EXPECT_EQ(report["paused"], c.pause) << label;
        EXPECT_EQ(report["warm_boot_flag"], c.restart ? 0x1234 : 0) << label;
    }
}

} // namespace
} // namespace e2e
