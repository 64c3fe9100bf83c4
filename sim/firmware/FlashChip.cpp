/*
 * Keeps the last flashed firmware image in the NVRAM folder and makes the board run it. WriteFlash
 * copies a byte range of an image file into the flash file through a temporary file. On a later
 * start, ApplyFlash scans that file's information blocks and replaces the bytes of the board's
 * running block, found by RunningBlock, with one that is valid and matches the running block's
 * model. The board's own block supplies both the model to match and the place where the image's
 * block goes.
 */
#include "sim/firmware/FlashChip.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "firmware/FirmwareInfoBlock.h"
#include "host/NewFile.h"
#include "host/ShownText.h"
#include "host/staged/BlockTexts.h"
#include "host/staged/PackageBytes.h"
#include "sim/firmware/InfoBlock.h"
#include "sim/firmware/NvramStore.h"

namespace sim {

namespace fs = std::filesystem;

const char* const kFlashFileName = ".tolvex-flash";

namespace {

// Copy unit for WriteFlash: memory use stays at 1 MiB whatever the image size.
constexpr size_t kPiece = 1u << 20;

// Message for a failed flash write, with the path escaped as the store's messages escape it.
std::string Failed(const fs::path& file, int error) {
    return host::EscapedText(file.string()) + ": cannot write the flash (" + std::strerror(error) + ")";
}

} // namespace

// Each block is built as the ROM would hold it and summed modulo 256. Only a zero sum qualifies,
// so a block whose CheckSum is off by one is never chosen. With qualifying blocks at 0x1000 and
// 0x800, the one at 0x800 wins.
const InfoBlockConfig* RunningBlock(const Board& board) {
    const InfoBlockConfig* running = nullptr;
    for (const InfoBlockConfig& config : board.firmware.blocks) {
        std::array<uint8_t, kInfoBlockSize> bytes = BuildInfoBlock(config);
        uint8_t sum = 0;
        for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
        if (sum == 0 && (running == nullptr || config.address < running->address)) running = &config;
    }
    return running;
}

std::optional<std::string> WriteFlash(const fs::path& folder, const std::string& source, uint64_t from,
                                      uint64_t count) {
    const fs::path file = folder / kFlashFileName;
    // A temporary file of this write alone, as the variables' are: never a
    // planted link or file, and one a killed run leaves is removed by the next.
    const fs::path temporary = NvramStore::TemporaryName(folder);
    // The source is opened and positioned before any flash file is made, so a bad source or offset
    // leaves nothing behind in the folder.
    std::ifstream in(source, std::ios::binary);
    if (!in || !in.seekg(static_cast<std::streamoff>(from))) {
        return host::EscapedText(source) + ": cannot read the image (" + std::strerror(errno) + ")";
    }
    try {
        host::NewFile out(file.string(), temporary.string());
        std::vector<char> piece(kPiece);
        // A count of 0 skips the loop and commits an empty flash file.
        while (count > 0) {
            // Pieces of at most 1 MiB: a count of 2.5 MiB goes as 1 MiB, 1 MiB, then 0.5 MiB.
            const size_t want = static_cast<size_t>(std::min<uint64_t>(count, piece.size()));
            // A source that ends before `count` bytes gives a short read. Stream reads carry no
            // errno, so it is reported as EIO.
            if (!in.read(piece.data(), static_cast<std::streamsize>(want))) return Failed(file, EIO);
            if (!out.Write(piece.data(), want)) return Failed(file, errno);
            count -= want;
        }
        if (!out.Commit()) return Failed(file, errno);
    } catch (const std::system_error& error) {
        // Failures raised while making or filling the temporary file are reported against the
        // temporary's path, not the flash file's.
        return Failed(temporary, error.code().value());
    }
    return std::nullopt;
}

std::optional<std::string> ApplyFlash(Board& board, const fs::path& folder) {
    const fs::path file = folder / kFlashFileName;
    std::error_code error;
    // With no flash file, or when its presence cannot be checked, the board keeps the board file's
    // firmware and there is no error.
    if (!fs::exists(file, error)) return std::nullopt;
    const InfoBlockConfig* running = RunningBlock(board);
    if (running == nullptr) return std::nullopt; // nothing to compare the image's blocks with
    // The model text of the running block, as ModelNoDots gives it, is what each block of the
    // image must match.
    const std::string model = staged::ModelNoDots(FirmwareInfoBlock::FromBytes(BuildInfoBlock(*running).data()));
    std::vector<uint8_t> found;
    try {
        // Every valid block for the model overwrites `found`, so the last one the scan reports
        // wins. The offset it passes is ignored.
        staged::ForEachInfoBlock(file.string(), [&](uint64_t, const std::vector<uint8_t>& bytes) {
            if (staged::IsValidInfoBlock(bytes) &&
                staged::IsForModel(FirmwareInfoBlock::FromBytes(bytes.data()), model)) {
                found = bytes;
            }
        });
    } catch (const std::runtime_error& failure) {
        // Read failures inside the scan arrive as runtime_error and are returned as the error
        // text.
        return std::string(failure.what());
    }
    if (found.empty()) {
        return host::EscapedText(file.string()) + ": the flashed image holds no valid \"$CN1368$\" block for " +
               host::EscapedText(model);
    }
    // Only the running block changes, and it keeps its address. With 64 bytes in `bytes`,
    // BuildInfoBlock hands them back unchanged.
    for (InfoBlockConfig& config : board.firmware.blocks) {
        if (&config == running) config.bytes = found;
    }
    return std::nullopt;
}

} // namespace sim
