#pragma once
// What the fuzz targets share: a failed invariant ends the run with a
// message (libFuzzer keeps the input, the replay driver fails), a reader
// that takes values from the front of the input, and a host folder for
// drive C: of the simulated PC, kept for the whole process.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

[[noreturn]] void FuzzFailed(const char* file, int line, const char* condition, const std::string& detail);

// Aborts the run when the invariant does not hold.
#define FUZZ_CHECK(condition, detail)                                                                                  \
    do {                                                                                                               \
        if (!(condition)) FuzzFailed(__FILE__, __LINE__, #condition, detail);                                          \
    } while (0)

// Takes values from the front of the input; past its end every value is 0.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte();
    uint16_t Word();
    uint32_t Dword();
    bool Flag() { return (Byte() & 1) != 0; }
    // Up to count bytes (fewer at the end of the input).
    std::vector<uint8_t> Bytes(size_t count);
    // A length-prefixed piece: one byte of length, then that many bytes.
    std::vector<uint8_t> Piece();
    std::vector<uint8_t> Rest();
    size_t Left() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A folder for this process under /dev/shm (or the temporary folder),
// emptied at its first use and removed when the process ends.
const std::filesystem::path& FuzzFolder();

// Writes the bytes to a file in the folder, replacing it.
void WriteFuzzFile(const std::filesystem::path& path, const uint8_t* data, size_t size);
std::vector<uint8_t> ReadFuzzFile(const std::filesystem::path& path);
