#pragma once
// Board files: TOML descriptions of a board (boards/README.md lists every
// key). A board with no file is the built-in demo board.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sim/Board.h"

namespace sim {

// Reads a board file. On refusal, error holds one line naming the file, the
// key and what is wrong.
std::optional<Board> LoadBoardFile(const std::filesystem::path& file, std::string& error);

// Reads board text; `origin` names it in messages, and image files are taken
// relative to `folder`.
std::optional<Board> ParseBoardText(std::string_view text, const std::string& origin,
                                    const std::filesystem::path& folder, std::string& error);

// The built-in demo board, and the text it is read from (boards/demo.toml
// holds the same text).
Board DemoBoard();
std::string_view DemoBoardText();

} // namespace sim
