/*
 * Copies piece by piece through a freshly allocated buffer for each piece.
 */
#include "app/CopyLoop.h"

#include <memory>
#include <new>

#include "platform/Dos.h"

CopyOutcome CopyPieces(platform::File& from, uint32_t length, platform::File& to) {
    from.Seek(0, platform::SeekFrom::Start);
    uint32_t remaining = length;
    while (remaining > 0) {
        // E.g. length 0x8001 gives a piece of 0x8000, then one of 1 byte; length 0 copies nothing
        // and returns Done.
        uint32_t pieceLength = remaining < CopyPieceSize ? remaining : CopyPieceSize;
        // nothrow turns an allocation failure into NoMemory rather than an exception; the ()
        // zero-fills the piece.
        std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[pieceLength]());
        if (!piece) return CopyOutcome::NoMemory;
        from.Read(piece.get(), pieceLength);
        if (to.Write(piece.get(), pieceLength) != pieceLength) return CopyOutcome::WriteFailed;
        remaining -= pieceLength;
    }
    return CopyOutcome::Done;
}
