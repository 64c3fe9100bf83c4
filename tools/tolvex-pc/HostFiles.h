#pragma once
// Whole host files in and out; failures become CommandErrors naming the file.
#include <cstdint>
#include <string>
#include <vector>

namespace tolvexpc {

std::vector<uint8_t> ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace tolvexpc
