#include "HostFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "CommandError.h"

namespace tolvexpc {

std::vector<uint8_t> ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw CommandError("cannot read " + path + ": " + std::strerror(errno));
    std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0)) throw CommandError("cannot read " + path);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) throw CommandError("cannot read " + path);
    return bytes;
}

void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw CommandError("cannot write " + path + ": " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw CommandError("cannot write " + path);
}

} // namespace tolvexpc
