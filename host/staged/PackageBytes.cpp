/*
 * Reads host files in 1 MiB pieces to find the "$CN1368$" blocks, and builds and tests the 32-byte
 * PackageTrailer. Each piece repeats the last `overlap` bytes of the piece before it, so a record
 * of overlap + 1 bytes is always whole in some piece. Searches remember how far they have tried,
 * so a match inside the repeated bytes is not reported twice. ReadTail seeks straight to the
 * file's end.
 */
#include "host/staged/PackageBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "host/staged/ByteFields.h"

namespace staged {

namespace {

const char TrailerMagic[8] = {'#', 'N', 'o', 'x', 'E', 'L', '1', '2'};
const char InfoBlockMagic[8] = {'$', 'C', 'N', '1', '3', '6', '8', '$'};
constexpr size_t PieceSize = 1u << 20;

} // namespace

void ReadInPieces(const std::string& path, size_t overlap, const PieceReader& piece) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    // The kept bytes sit in front of each new read, so the buffer needs room for both.
    std::vector<uint8_t> buffer(overlap + PieceSize);
    size_t kept = 0;
    uint64_t offset = 0; // of buffer[0]
    while (in) {
        in.read(reinterpret_cast<char*>(buffer.data() + kept), static_cast<std::streamsize>(PieceSize));
        size_t got = static_cast<size_t>(in.gcount());
        if (got == 0) break;
        size_t size = kept + got;
        // Peeking marks a file whose size is an exact multiple of PieceSize. Its final full piece
        // then still gets `last` set, and the next read returns 0 bytes and ends the loop.
        bool last = in.peek() == std::char_traits<char>::eof();
        if (!piece(buffer.data(), size, offset, last)) return;
        // The piece's last `overlap` bytes move to the front, and offset moves forward by the
        // rest. With overlap 63, a first piece of 1048576 bytes gives offset 1048513.
        kept = std::min(overlap, size);
        std::memmove(buffer.data(), buffer.data() + size - kept, kept);
        offset += size - kept;
    }
    if (in.bad()) throw std::runtime_error("cannot read " + path);
}

void ForEachInfoBlock(const std::string& path,
                      const std::function<void(uint64_t at, const std::vector<uint8_t>& block)>& found) {
    uint64_t searchedTo = 0;
    ReadInPieces(path, InfoBlockSize - 1, [&](const uint8_t* bytes, size_t size, uint64_t offset, bool last) {
        // Starts after the offsets that earlier pieces already tried. searchedTo is never below
        // the new piece's offset, because a search stops at most 63 bytes before the piece's end.
        size_t i = static_cast<size_t>(searchedTo - offset);
        for (; i + sizeof InfoBlockMagic <= size; ++i) {
            // A block cut by the piece's end is looked at again in the next
            // piece, unless this piece is the file's last.
            if (i + InfoBlockSize > size && !last) break;
            if (std::memcmp(bytes + i, InfoBlockMagic, sizeof InfoBlockMagic) != 0) continue;
            // Only the file's last piece can give fewer than 64 bytes here.
            size_t length = std::min<size_t>(InfoBlockSize, size - i);
            found(offset + i, std::vector<uint8_t>(bytes + i, bytes + i + length));
        }
        // The stop point becomes searchedTo: either the first block cut by the piece's end, tried
        // again next time, or the piece's end.
        searchedTo = offset + i;
        return true;
    });
}

bool IsValidInfoBlock(const std::vector<uint8_t>& block) {
    // The 8-bit sum of all 64 bytes must be 0, and a block shortened by the file's end never
    // passes.
    return block.size() == InfoBlockSize && Sum8(block, 0, InfoBlockSize) == 0;
}

std::vector<uint8_t> MakePackageTrailer(uint32_t imageOffset) {
    std::vector<uint8_t> trailer(PackageTrailerSize, 0);
    std::copy(TrailerMagic, TrailerMagic + 8, trailer.begin());
    trailer[8] = 0x01;               // TrailerFormat
    trailer[9] = PackageTrailerSize; // TrailerSize
    PutU32(trailer, 10, imageOffset);
    // The sum of bytes 0 to 30, stored as it is. CheckTrailer compares it for equality.
    trailer[31] = Sum8(trailer, 0, 31); // TrailerSum, not negated
    return trailer;
}

bool HasTrailerMagic(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= sizeof TrailerMagic && std::memcmp(bytes.data(), TrailerMagic, sizeof TrailerMagic) == 0;
}

std::vector<uint8_t> ReadTail(const std::string& path, uint64_t size, uint32_t count) {
    std::vector<uint8_t> tail(count);
    std::ifstream in(path, std::ios::binary);
    // Requires count <= size, since the seek goes to size - count.
    in.seekg(static_cast<std::streamoff>(size - count));
    if (!in.read(reinterpret_cast<char*>(tail.data()), count)) throw std::runtime_error("cannot read " + path);
    return tail;
}

} // namespace staged
