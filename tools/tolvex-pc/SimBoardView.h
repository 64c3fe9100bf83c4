#pragma once
// The simulated board after the restart, for status, cancel, result and
// boot: the board file (running what it last flashed), its NVRAM folder,
// locked while the view lives, and drive C:, the FAT file system its
// firmware reads the staging file from.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CLI/CLI.hpp"
#include "host/FolderLock.h"
#include "host/staged/BoardView.h"
#include "sim/Board.h"
#include "sim/firmware/NvramStore.h"

namespace tolvexpc {

// The options naming the board, its drives and its NVRAM folder.
struct BoardOptions {
    std::string board;
    std::vector<std::string> drives;
    std::string nvram;
    double lockWait = 10;

    void Declare(CLI::App& sub);
};

// The board file, or the demo board; programs::CommandError when it cannot be loaded.
sim::Board LoadBoard(const std::string& file);

class SimBoardView : public staged::BoardView {
public:
    // Throws programs::CommandError: no such NVRAM folder, a board or drive that
    // cannot be used, the folder locked by another run past the wait.
    explicit SimBoardView(const BoardOptions& options);

    std::optional<FirmwareInfoBlock> RunningBlock() override;
    staged::RequestRead ReadRequest() override;
    std::string DeleteRequest() override;
    std::vector<std::string> FatRoots() override { return {drives_.at('C')}; }
    std::string FatRootsName() const override { return "drive C:"; }
    std::string RemoveFile(const std::string& path) override;

    sim::Board& Board() { return board_; }
    sim::NvramStore& Store() { return *store_; }
    const std::map<char, std::string>& Drives() const { return drives_; }
    const std::string& Folder() const { return folder_; }

private:
    host::FolderLock lock_;
    sim::Board board_;
    std::map<char, std::string> drives_;
    std::string folder_;
    std::unique_ptr<sim::NvramStore> store_;
};

} // namespace tolvexpc
