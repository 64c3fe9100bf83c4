// SIGTERM arriving while the firmware saves the flash request: the save
// completes and reaches the NVRAM folder whole; the run ends at the tool's
// next platform call, before the restart.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PcFixture.h"
#include "host/Interrupts.h"
#include "sim/Run.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The request variable's identity; its first three fields are little-endian, which is why 96 FC D1
// BB appears as bbd1fc96 in the NVRAM file name below.
const host::Guid RequestGuid = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                                0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};

TEST_F(PcFixture, SignalDuringTheSaveKeepsTheRequestWholeAndEndsTheRun) {
    Start(sim::DemoBoard());
    fs::path nvram = folder->Host("nv");
    // BindFolder returns nullopt on success, and from then on the store's variables are kept as
    // files in this folder.
    ASSERT_EQ(rig->store.BindFolder(nvram), std::nullopt);
    std::ofstream(folder->Host("TOOLS/NEW.ROM"), std::ios::binary) << std::string(5000, 'x');
    host::CatchInterrupts();
    // The callback raises SIGTERM from inside the SMI, that is, while the firmware is saving the
    // request.
    rig->WatchSmi([](const platform::SmiRegisters&, sim::PhysicalMemory&) { std::raise(SIGTERM); });

    sim::Outcome outcome = sim::Run(*rig->pc, ToolMain, {"/X", "/ROM:NEW.ROM"});
    // Clears the flag left by the caught signal and gives both signals their default action back,
    // so later tests run unaffected.
    host::ClearInterrupt();
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);

    EXPECT_EQ(outcome.ended, host::EndKind::Interrupted);
    // 128 plus the signal number is the exit status for a run ended by that signal.
    EXPECT_EQ(outcome.status, 128 + SIGTERM);
    EXPECT_EQ(outcome.pauses, 0) << "the run ends before the pause waits";
    const sim::NvramVariable* request = Variable(u"NoxELUtility", RequestGuid);
    ASSERT_NE(request, nullptr);
    std::vector<uint8_t> expected{7, 0, 0, 0};
    // The saved file holds the attributes as 4 little-endian bytes (7, 0, 0, 0) followed by the
    // variable's data.
    expected.insert(expected.end(), request->data.begin(), request->data.end());
    EXPECT_EQ(FileBytes(nvram / "NoxELUtility-bbd1fc96-035d-41e6-a79c-7c5f9dac5108"), expected);
    // A temporary name left in the folder would mean the save stopped halfway.
    for (const auto& entry : fs::directory_iterator(nvram)) {
        EXPECT_FALSE(sim::NvramStore::IsTemporaryName(entry.path().filename().string())) << entry.path();
    }
    // The staging copy DOSROM was written before the save: the 5000-byte image plus 56 more bytes.
    EXPECT_EQ(fs::file_size(folder->Host("TOOLS/DOSROM")), 5000u + 56);
    EXPECT_NE(rig->out.str().find("Set Varible Successfully !!"), std::string::npos) << rig->out.str();
}

} // namespace
