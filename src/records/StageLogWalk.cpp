/*
 * Turns a raw log buffer into record offsets. WalkLog descends through the header, passings,
 * stages, patches and events in buffer order. It reads each parent's child count from its record
 * and claims every child's bytes in turn. The Locate functions then map 1-based positions onto
 * those offsets. A layout is valid only for the buffer it was walked from.
 */
#include "records/StageLogWalk.h"

#include "records/StageRecordFields.h"

using namespace stagefields;

namespace {

// Claims size bytes at offset; false when they run past the buffer's end.
bool Take(int32_t& offset, int32_t size, int32_t length) {
    // Written as offset > length - size so the check itself cannot overflow. Example: a 3-byte
    // passing at offset 28 of a 30-byte buffer is refused, because 28 > 27.
    if (offset > length - size) return false;
    offset += size;
    return true;
}

} // namespace

bool WalkLog(const uint8_t* buffer, int32_t length, const RecordSizes& sizes, LogLayout& out) {
    out = LogLayout();
    if (buffer == nullptr) return false;
    int32_t offset = 0;
    if (!Take(offset, sizes.Header, length)) return false;
    out.Passings = High(buffer[0]);
    // Each count is checked against its limit before it indexes the layout arrays.
    if (out.Passings > LogLayout::MaxPassings) return false;
    for (int i = 0; i < out.Passings; ++i) {
        const int32_t passing = offset;
        if (!Take(offset, sizes.Passing, length)) return false;
        out.Passing[i] = out.LastPassing = passing;
        // Byte 1 is read only after Take has claimed the whole record, which relies on record
        // sizes of at least two bytes.
        out.Stages[i] = High(buffer[passing + 1]);
        if (out.Stages[i] > LogLayout::MaxStages) return false;
        for (int j = 0; j < out.Stages[i]; ++j) {
            const int32_t stage = offset;
            if (!Take(offset, sizes.Stage, length)) return false;
            out.Stage[i][j] = out.LastStage = stage;
            out.Patches[i][j] = High(buffer[stage + 1]);
            if (out.Patches[i][j] > LogLayout::MaxPatches) return false;
            for (int k = 0; k < out.Patches[i][j]; ++k) {
                const int32_t patch = offset;
                if (!Take(offset, sizes.Patch, length)) return false;
                out.Patch[i][j][k] = out.LastPatch = patch;
                // Patches keep their event count in the whole byte, not in a nibble.
                out.Events[i][j][k] = buffer[patch + 1];
                if (out.Events[i][j][k] > LogLayout::MaxEvents) return false;
                for (int l = 0; l < out.Events[i][j][k]; ++l) {
                    const int32_t event = offset;
                    if (!Take(offset, sizes.Event, length)) return false;
                    out.Event[i][j][k][l] = out.LastEvent = event;
                }
            }
        }
    }
    // For the fresh log: header to 1, passing to 4, stage to 14, patch to 24, event to 30.
    out.End = offset;
    return true;
}

int32_t LocatePassing(const LogLayout& layout, int i) {
    if (i >= 1 && i <= layout.Passings) return layout.Passing[i - 1];
    return layout.LastPassing;
}

int32_t LocateStage(const LogLayout& layout, int i, int j) {
    if (i >= 1 && i <= layout.Passings && j >= 1 && j <= layout.Stages[i - 1]) return layout.Stage[i - 1][j - 1];
    return layout.LastStage;
}

int32_t LocatePatch(const LogLayout& layout, int i, int j, int k) {
    if (i >= 1 && i <= layout.Passings && j >= 1 && j <= layout.Stages[i - 1] && k >= 1 &&
        k <= layout.Patches[i - 1][j - 1])
        return layout.Patch[i - 1][j - 1][k - 1];
    return layout.LastPatch;
}

int32_t LocateEvent(const LogLayout& layout, int i, int j, int k, int l) {
    if (i >= 1 && i <= layout.Passings && j >= 1 && j <= layout.Stages[i - 1] && k >= 1 &&
        k <= layout.Patches[i - 1][j - 1] && l >= 1 && l <= layout.Events[i - 1][j - 1][k - 1])
        return layout.Event[i - 1][j - 1][k - 1][l - 1];
    return layout.LastEvent;
}
