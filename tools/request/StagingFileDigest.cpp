/*
 * Hashes the file named in a report's JSON with SHA-256 and adds its size and digest beside it.
 */
#include "StagingFileDigest.h"

#include <fstream>
#include <vector>

#include <nettle/sha2.h>
#include <sys/stat.h>

#include "host/HexText.h"

namespace request {

std::optional<std::string> FileSha256(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    sha256_ctx context;
    sha256_init(&context);
    std::vector<char> piece(1 << 16);
    // The last read stops short and ends the loop; gcount still hands its partial bytes to the
    // hash, and an empty read adds nothing.
    while (file) {
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        sha256_update(&context, static_cast<size_t>(file.gcount()), reinterpret_cast<const uint8_t*>(piece.data()));
    }
    // bad marks a read error, as against the plain end of file that ends every loop.
    if (file.bad()) return std::nullopt;
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    return host::HexBytes(digest, sizeof digest);
}

void AddStagingFileDigest(nlohmann::ordered_json& json) {
    // Both keys are set to null first so they are always present, and they stay null together
    // unless hashing succeeds.
    json["staging_file_size"] = nullptr;
    json["staging_file_sha256"] = nullptr;
    const nlohmann::ordered_json& file = json["staging_file"];
    if (!file.is_string()) return;
    const std::string path = file.get<std::string>();
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    if (std::optional<std::string> digest = FileSha256(path)) {
        json["staging_file_size"] = static_cast<uint64_t>(status.st_size);
        json["staging_file_sha256"] = *digest;
    }
}

} // namespace request
