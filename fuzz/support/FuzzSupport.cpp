/*
 * Implements the shared fuzz helpers: a failed check prints place, condition and detail, then
 * aborts; FuzzInput reads little-endian values from the front of the input, with 0 past its end;
 * and a per-process folder is made at first use and removed at exit.
 */
#include "support/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

void FuzzFailed(const char* file, int line, const char* condition, const std::string& detail) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n  %s\n", file, line, condition, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

uint8_t FuzzInput::Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

uint16_t FuzzInput::Word() {
    uint16_t low = Byte();
    // The low byte is read into a variable first, which fixes the order of the two reads: bytes 34
    // 12 give 0x1234.
    return static_cast<uint16_t>(low | Byte() << 8);
}

uint32_t FuzzInput::Dword() {
    uint32_t low = Word();
    return low | static_cast<uint32_t>(Word()) << 16;
}

std::vector<uint8_t> FuzzInput::Bytes(size_t count) {
    // A count past the input is cut to what is left: a length byte of 200 with 50 bytes left gives
    // those 50.
    if (count > Left()) count = Left();
    std::vector<uint8_t> bytes(data_ + pos_, data_ + pos_ + count);
    pos_ += count;
    return bytes;
}

std::vector<uint8_t> FuzzInput::Piece() { return Bytes(Byte()); }

std::vector<uint8_t> FuzzInput::Rest() { return Bytes(Left()); }

namespace {

struct Folder {
    Folder() {
        std::error_code ignored;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        // The process id keeps parallel fuzzing processes apart; a leftover folder of the same
        // name is removed first.
        path = base / ("tolvex-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path, ignored);
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

} // namespace

const std::filesystem::path& FuzzFolder() {
    // A function-local static: made at first use, and its destructor removes the folder at normal
    // exit.
    static Folder folder;
    return folder.path;
}

void WriteFuzzFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<uint8_t> ReadFuzzFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
