#pragma once
// Host files in and out; failures become CommandErrors naming the file.
#include <cstdint>
#include <string>
#include <vector>

namespace programs {

// The size of an existing regular file no bigger than `limit` bytes, else a
// CommandError in one line: missing, "is a directory", "is not a regular
// file" (FIFO, device...), or too big (naming the limit).
uint64_t CheckInputFile(const std::string& path, uint64_t limit);
// A file's folder must exist and take a new file, and the file be absent or
// a regular file (OutputFile.h). The check leaves nothing behind.
void CheckOutputFile(const std::string& path);

// Writes a whole file as OutputFile does.
void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace programs
