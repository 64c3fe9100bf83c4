/*
 * Opens the simulated board for the commands run after the restart. The constructor loads the
 * board, maps the drives, requires an existing NVRAM folder and takes its lock. It then applies
 * the last flash and loads the variable store. The other methods answer through that store and the
 * drive map. lock_ is the first member, so it is destroyed last and the folder stays locked until
 * the store is gone.
 */
#include "SimBoardView.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include <unistd.h>

#include "host/Ucs2Text.h"
#include "host/dos/RunArguments.h"
#include "host/staged/FlashRequestData.h"
#include "programs/CommandError.h"
#include "sim/board/BoardFile.h"
#include "sim/firmware/FirmwareInstall.h"
#include "sim/firmware/FlashChip.h"
#include "sim/firmware/InfoBlock.h"
#include "sim/firmware/VariableStatus.h"

namespace tolvexpc {

namespace fs = std::filesystem;

// allow_extra_args(false) makes each --drive take a single value, so several drives need several
// --drive options. --lock-wait accepts 0 to 3600 seconds, and its help text shows the default of
// 10.
void BoardOptions::Declare(CLI::App& sub) {
    sub.add_option("--board", board, "board file (default: the built-in demo board)");
    sub.add_option("--drive", drives, "map drive X: to host folder DIR (X=DIR; C: defaults to the current folder)")
        ->allow_extra_args(false);
    sub.add_option("--nvram", nvram, "the board's NVRAM folder (its variables and its flash), locked while in use")
        ->required();
    sub.add_option("--lock-wait", lockWait, "seconds to wait for another run's lock on the NVRAM folder")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
}

sim::Board LoadBoard(const std::string& file) {
    // An empty name means no --board was given. A load failure passes the loader's own message on
    // as a CommandError.
    if (file.empty()) return sim::DemoBoard();
    std::string error;
    std::optional<sim::Board> board = sim::LoadBoardFile(file, error);
    if (!board) throw programs::CommandError(error);
    return *board;
}

SimBoardView::SimBoardView(const BoardOptions& options) : board_(LoadBoard(options.board)), folder_(options.nvram) {
    // C: is set before the --drive loop, so a --drive C=DIR replaces the current folder.
    drives_['C'] = fs::current_path().string();
    try {
        for (const std::string& text : options.drives) {
            auto [letter, folder] = host::ParseDrive(text);
            drives_[letter] = folder;
        }
    } catch (const host::ArgumentError& error) {
        throw programs::CommandError(error.what());
    }
    std::error_code error;
    // Unlike a run, the view never creates the folder. The error_code form makes an unreadable
    // path count as missing instead of throwing.
    if (!fs::is_directory(folder_, error))
        throw programs::CommandError("no NVRAM folder " + programs::ShownValue(folder_));
    // Seconds become whole milliseconds, truncated: 0.0015 gives 1 ms. The 3600 limit keeps the
    // value far inside int64_t.
    auto wait = std::chrono::milliseconds(static_cast<int64_t>(options.lockWait * 1000));
    auto waiting = [](const std::string& line) { std::cerr << "tolvex-pc: " << line << std::endl; };
    const fs::path lockFile = fs::path(folder_) / sim::NvramStore::kLockFileName;
    if (lock_.Take(lockFile, "the NVRAM folder " + lockFile.parent_path().string(), wait, waiting) !=
        host::FolderLock::Result::Locked) {
        // When Take returns without a reason, the wait is taken to have been interrupted.
        throw programs::CommandError(
            lock_.Why().empty() ? std::string("interrupted while waiting for the NVRAM folder's lock") : lock_.Why());
    }
    // The flash is applied only after the lock is held and before the store is started, so the
    // view sees the board as it last flashed.
    if (auto failed = sim::ApplyFlash(board_, folder_)) throw programs::CommandError(*failed);
    std::vector<std::string> skipped;
    // false is passed as the created flag, since the folder was checked to exist above.
    if (auto failed = sim::StartNvram(board_, fs::path(folder_), false, store_, skipped))
        throw programs::CommandError(*failed);
    for (const std::string& file : skipped) std::cerr << "tolvex-pc: NVRAM file skipped: " << file << '\n';
}

std::optional<FirmwareInfoBlock> SimBoardView::RunningBlock() {
    const sim::InfoBlockConfig* config = sim::RunningBlock(board_);
    if (config == nullptr) return std::nullopt;
    return FirmwareInfoBlock::FromBytes(sim::BuildInfoBlock(*config).data());
}

staged::RequestRead SimBoardView::ReadRequest() {
    staged::RequestRead read;
    const sim::NvramVariable* variable = store_->Find(*host::Ucs2FromUtf8(staged::kRequestName), staged::RequestGuid());
    if (variable != nullptr) {
        read.kind = staged::RequestRead::Kind::Present;
        read.data = variable->data;
    }
    return read;
}

std::string SimBoardView::DeleteRequest() {
    uint8_t status = store_->Delete(*host::Ucs2FromUtf8(staged::kRequestName), staged::RequestGuid());
    // Not found counts as success, so cancelling when no request is pending, or cancelling twice,
    // reports no error.
    if (status == sim::variable_status::kSuccess || status == sim::variable_status::kNotFound) return {};
    // The store's latest write error names the file and the reason when there is one; otherwise a
    // generic refusal is returned.
    return store_->WriteErrors().empty() ? "the NVRAM folder refused the delete" : store_->WriteErrors().back();
}

std::string SimBoardView::RemoveFile(const std::string& path) {
    // An empty string means success. On failure it returns errno's text, for example "No such file
    // or directory" for a missing file.
    if (::unlink(path.c_str()) == 0) return {};
    return std::strerror(errno);
}

} // namespace tolvexpc
