#pragma once
// The board's flash chip as far as the simulated firmware's update step
// changes it: one file in the NVRAM folder, ".tolvex-flash", holding the
// last image the board flashed (written through as the variables are:
// temporary file, flush, rename). Until the board has flashed an image the
// file is absent and the board's firmware is the board file's. Once it is
// there, the running "$CN1368$" block is the image's block for the board's
// model, at the address of the board's own block.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "sim/Board.h"

namespace sim {

extern const char* const kFlashFileName;

// The board's running block: the first one in address order whose 64
// bytes add up to 0. None for a board without one.
const InfoBlockConfig* RunningBlock(const Board& board);

// Copies `count` bytes from offset `from` of `source` into the folder's
// flash file. Error text naming the file on failure (the old flash stays).
std::optional<std::string> WriteFlash(const std::filesystem::path& folder, const std::string& source, uint64_t from,
                                      uint64_t count);

// Gives the board the firmware its flash file holds, when the folder has
// one. Error text when the file cannot be read or holds no valid block for
// the board's model.
std::optional<std::string> ApplyFlash(Board& board, const std::filesystem::path& folder);

} // namespace sim
