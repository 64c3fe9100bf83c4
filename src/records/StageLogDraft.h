#pragma once
// A working copy of a stage-check log for one editing operation. The
// operation changes the copy; committing it writes the result back in place,
// or, when the log was rebuilt or needs more room, into a newly allocated
// buffer that replaces the old one in the holder. An operation that is
// refused simply drops its draft, so a refusal changes nothing.
#include <cstdint>
#include <vector>

#include "records/LogHolder.h"
#include "records/StageLogWalk.h"

class StageLogDraft {
public:
    // Copies the walked part of the holder's log; false when there is no
    // log or it cannot be walked.
    bool Open(const LogHolder& holder, const RecordSizes& sizes);
    // Walks the copy again after a change; false when it cannot be walked.
    bool Rewalk();

    const LogLayout& Layout() const { return layout; }
    uint8_t* At(int32_t offset) { return bytes.data() + offset; }

    // Drops everything from offset on, then appends a zero block of
    // blankBlock bytes (none when 0).
    void CutAt(int32_t offset, int32_t blankBlock);
    // Drops the bytes [from, to) and appends a zero block at the end of the
    // log.
    void RemoveAndAppend(int32_t from, int32_t to, int32_t block);
    // Makes the block bytes from record on part of the copy, the bytes past
    // the end of the walk zero: the room a prepared blank record and its
    // first descendants take.
    void EnsureBlank(int32_t record, int32_t block);

    // False when memory for a new buffer cannot be had; the holder is
    // unchanged then.
    bool Commit(LogHolder& holder) const;

private:
    std::vector<uint8_t> bytes;
    LogLayout layout;
    RecordSizes sizes{};
    bool rebuilt = false;
};
