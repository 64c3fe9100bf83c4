/*
 * Gives each test a folder of its own: the constructor makes a unique temporary folder, and the
 * destructor deletes it with everything it holds. Every name is taken relative to that folder.
 * Path, Write and WriteText create missing parent folders, while Read and Exists do not. The two
 * runners start a process with the folder as its current directory, and free helpers read files,
 * find byte patterns and decode little-endian words.
 */
#include "e2e/Workspace.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace e2e {

namespace fs = std::filesystem;

Workspace::Workspace() {
    std::string pattern = (fs::temp_directory_path() / "tolvex-e2e-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place, so pattern then holds the folder's real
    // name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
}

Workspace::~Workspace() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(root_, ignored);
}

std::string Workspace::Path(const std::string& name) const {
    fs::path path = root_ / name;
    fs::create_directories(path.parent_path());
    return path.string();
}

void Workspace::Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Workspace::WriteText(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << text;
}

// Read bypasses Path, so reading never creates folders, and a missing file throws from ReadFile.
Bytes Workspace::Read(const std::string& name) const { return ReadFile((root_ / name).string()); }

bool Workspace::Exists(const std::string& name) const { return fs::exists(root_ / name); }

ProcessResult Workspace::TolvexPc(const std::vector<std::string>& args, const std::string& input) const {
    std::vector<std::string> argv{TOLVEX_PC_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, root_.string(), input);
}

ProcessResult Workspace::Tolvex(const std::string& name, const std::vector<std::string>& args,
                                const std::string& input) const {
    // Path creates the parent folders of the program's name before the process starts.
    std::vector<std::string> argv{Path(name)};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, root_.string(), input);
}

Bytes ReadFile(const std::string& path) {
    // Opened at the end so tellg gives the size. A file that cannot be opened, or cannot be read
    // in full, throws.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + path);
    Bytes bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error("cannot read " + path);
    return bytes;
}

std::string TolvexProgramPath() { return TOLVEX_PROGRAM; }

std::vector<size_t> FindAll(const Bytes& bytes, const std::string& text) {
    std::vector<size_t> found;
    auto from = bytes.begin();
    for (;;) {
        auto at = std::search(from, bytes.end(), text.begin(), text.end());
        if (at == bytes.end()) return found;
        found.push_back(static_cast<size_t>(at - bytes.begin()));
        // Resuming one byte past each match also finds overlapping matches, so "aa" in "aaa" gives
        // offsets 0 and 1.
        from = at + 1;
    }
}

uint32_t Le32(const Bytes& bytes, size_t at) {
    // at() throws std::out_of_range when fewer than four bytes follow; bytes 07 00 00 00 give 7.
    return static_cast<uint32_t>(bytes.at(at)) | static_cast<uint32_t>(bytes.at(at + 1)) << 8 |
           static_cast<uint32_t>(bytes.at(at + 2)) << 16 | static_cast<uint32_t>(bytes.at(at + 3)) << 24;
}

} // namespace e2e
