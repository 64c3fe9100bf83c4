#pragma once
// Copies the first length bytes of a file to another in pieces of at most
// 0x8000 bytes, holding one piece at a time. A short read leaves zero bytes
// in its piece, so the destination always receives exactly length bytes.
#include <cstdint>

namespace platform {
class File;
}

constexpr uint32_t CopyPieceSize = 0x8000;

enum class CopyOutcome {
    Done,
    NoMemory,    // a piece buffer could not be had
    WriteFailed, // the destination took fewer bytes than given
};

// Seeks the source to its start first.
CopyOutcome CopyPieces(platform::File& from, uint32_t length, platform::File& to);
