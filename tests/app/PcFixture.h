#pragma once
// A simulated PC of the demo board with its firmware installed: drive C: is
// a fresh host folder, standard output is captured, and the program-wide
// references are released after each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Entry.h"
#include "platform/Platform.h"
#include "sim/Pc.h"
#include "sim/board/BoardFile.h"
#include "sim/firmware/FirmwareInstall.h"

class PcFixture : public ::testing::Test {
protected:
    void TearDown() override {
        Cleanup();
        platform::Install(platform::Services{});
        pc.reset();
        store.reset();
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    void Start(const sim::Board& board) {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("tolvex-pc-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "TOOLS");
        sim::PcOptions options;
        options.dos.drives['C'] = folder.string();
        options.dos.programPath = "C:\\TOOLS\\TOLVEX.EXE";
        options.console.out = &out;
        options.console.in = &in;
        options.console.outIsTerminal = false;
        options.console.inIsTerminal = false;
        pc = std::make_unique<sim::Pc>(board, std::move(options));
        store = std::make_unique<sim::NvramStore>(board.firmware.nvram);
        sim::InstalledFirmware installed = sim::InstallFirmware(*pc, *store);
        ASSERT_EQ(installed.error, "");
        platform::Install(pc->Services());
    }

    const sim::NvramVariable* Variable(const std::u16string& name, const sim::Guid& guid) const {
        return store->Find(name, guid);
    }

    std::filesystem::path folder;
    std::ostringstream out;
    std::istringstream in;
    std::unique_ptr<sim::NvramStore> store;
    std::unique_ptr<sim::Pc> pc;
};
