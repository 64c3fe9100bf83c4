#pragma once
// The staging file a status or result names, with its size and SHA-256, so
// that a program reading the JSON can tell one staged package from another
// without reading the file itself.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace request {

// The file's SHA-256 as 64 lower-case hexadecimal digits, read in pieces;
// none when it cannot be read.
std::optional<std::string> FileSha256(const std::string& path);

// Adds "staging_file_size" and "staging_file_sha256" for the path in
// json["staging_file"]: null when there is none or it cannot be read.
void AddStagingFileDigest(nlohmann::ordered_json& json);

} // namespace request
