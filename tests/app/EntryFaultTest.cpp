#include <gtest/gtest.h>

#include "PcFixture.h"
#include "base/Console.h"
#include "base/ProgramObjects.h"
#include "sim/Runner.h"

namespace {

// A processor fault ending the run inside the entry still releases what
// the entry had created.
TEST_F(PcFixture, FaultInsideTheEntryReleasesTheProgramObjects) {
    sim::Board board = sim::DemoBoard();
    for (sim::PciFunctionConfig& function : board.pci) {
        if (function.bus == 0 && function.device == 0x18 && function.function == 0) function.deviceId = 0x1200;
    }
    board.msrs.erase(0xC001001F);  // the processor step now faults
    Start(board);
    std::streambuf* console = Console().rdbuf();
    sim::Outcome outcome = sim::Run(*pc, ToolMain, {"/NR"});
    EXPECT_EQ(outcome.ended, sim::EndKind::Fault);
    EXPECT_EQ(TheArgList, nullptr);
    EXPECT_EQ(TheHardware, nullptr);
    EXPECT_EQ(Console().rdbuf(), console);
}

} // namespace
