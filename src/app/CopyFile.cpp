/*
 * Opens the source, measures it by seeking to its end, creates the destination and hands both to
 * CopyPieces; a failed flush after a full copy counts as a write failure.
 */
#include "app/CopyFile.h"

#include <memory>

#include "app/CopyLoop.h"
#include "platform/Platform.h"
#include "text/String.h"

bool CopyFile(const char* source, const char* destination) {
    // Opening the destination would empty a source of the same name.
    if (String(source).EqualsIgnoreCase(String(destination))) return false;
    platform::Dos& dos = *platform::Current().dos;
    std::unique_ptr<platform::File> from(dos.Open(source, "rb"));
    if (!from || !from->Seek(0, platform::SeekFrom::End)) return false;
    // Tell at the end gives the length; a negative result means it failed.
    int32_t length = from->Tell();
    if (length < 0) return false;
    std::unique_ptr<platform::File> to(dos.Open(destination, "wb"));
    if (!to) return false;
    CopyOutcome outcome = CopyPieces(*from, static_cast<uint32_t>(length), *to);
    if (outcome == CopyOutcome::Done && !to->Flush()) outcome = CopyOutcome::WriteFailed;
    // The destination is closed before it is opened again below to empty it; that new handle is
    // deleted at once.
    to.reset();
    if (outcome == CopyOutcome::Done) return true;
    delete dos.Open(destination, "wb");
    return false;
}
