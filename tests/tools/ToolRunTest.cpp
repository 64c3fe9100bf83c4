// How a run on the simulated PC ends, as the host programs see it: only the
// tool's own restart (warm-boot flag 1234h written first) is a success; any
// other restart of the machine is a fault.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/RunEnd.h"
#include "sim/board/BoardFile.h"
#include "support/TestFolder.h"
#include "toolrun/ToolRun.h"

namespace {

TEST(ToolRun, OnlyTheToolsOwnRestartIsASuccess) {
    struct Case {
        const char* what;
        uint16_t smiPort;
        std::vector<std::string> switches;
        host::EndKind ended;
        int status;
        std::string text;
    };
    const Case cases[] = {
        {"the tool's restart", 0xB2, {"/X", "/ROM:NEW.ROM", "/C"}, host::EndKind::Restart, 0, "FFFF:0000"},
        // The request's write of EFh to port 92h resets the machine.
        {"a reset through port 92h",
         0x92,
         {"/X", "/ROM:NEW.ROM", "/NR"},
         host::EndKind::Fault,
         3,
         "a restart the tool did not ask for: fast reset through port 92h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder("tolvex-toolrun");
        std::filesystem::create_directories(folder.Host("TOOLS"));
        std::ofstream(folder.Host("TOOLS/NEW.ROM"), std::ios::binary) << std::string(1000, 'x');
        std::ostringstream out;
        std::istringstream in("\n");
        toolrun::RunSetup setup;
        setup.board = sim::DemoBoard();
        setup.board.firmware.acpi->smiCommandPort = c.smiPort;
        setup.drives['C'] = folder.Path().string();
        setup.programPath = "C:\\TOOLS\\TOLVEX.EXE";
        setup.switches = c.switches;
        setup.console.out = &out;
        setup.console.in = &in;
        toolrun::RunResult result = toolrun::RunTool(setup);
        EXPECT_EQ(result.outcome.ended, c.ended);
        EXPECT_EQ(host::ExitStatus(result.outcome.ended, result.outcome.status), c.status);
        EXPECT_NE(result.outcome.text.find(c.text), std::string::npos) << result.outcome.text;
    }
}

} // namespace
