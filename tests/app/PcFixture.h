#pragma once
// A simulated PC of the demo board with its firmware installed: drive C: is
// a fresh host folder, standard output is captured, and the program-wide
// references are released after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Entry.h"
#include "sim/SimPc.h"
#include "sim/board/BoardFile.h"
#include "support/SimulatedBoard.h"
#include "support/TestFolder.h"

class PcFixture : public ::testing::Test {
protected:
    void TearDown() override {
        Cleanup();
        rig.reset();
        folder.reset();
    }

    void Start(const sim::Board& board) {
        folder = std::make_unique<TestFolder>("tolvex-pc");
        std::filesystem::create_directories(folder->Host("TOOLS"));
        sim::SimPcOptions options;
        options.dos.drives['C'] = folder->Path().string();
        options.dos.programPath = "C:\\TOOLS\\TOLVEX.EXE";
        rig = std::make_unique<SimulatedBoard>(board, std::move(options));
        ASSERT_EQ(rig->InstallFirmware().error, "");
    }

    const sim::NvramVariable* Variable(const std::u16string& name, const host::Guid& guid) const {
        return rig->store.Find(name, guid);
    }

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<SimulatedBoard> rig;
};
