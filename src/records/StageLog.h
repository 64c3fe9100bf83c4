#pragma once
// The stage-check log: a packed four-level log of passings, stages, patches
// and events kept in one byte buffer that belongs to the caller. StageLog
// walks and edits that buffer through the caller's LogHolder and replaces the
// buffer there whenever the log grows or shrinks; destroying a StageLog
// leaves the log alone.
//
// Positions are 1-based; a position of 0 (or below) asks for the next
// record, a positive one re-enters at that position. The editing operations
// return 0 when done and a negative code when refused (StageCode); a refused
// operation changes nothing, except that ExitPassing's PassingFailed marks
// the passing failed.
#include <cstdint>

#include "records/LogHolder.h"
#include "records/StageLogWalk.h"

namespace platform {
class File;
}

namespace StageCode {
constexpr int16_t Done = 0;
// No log buffer, or a buffer that cannot be walked or whose cursors
// contradict its counts.
constexpr int16_t NoLog = -1;
// The header's Cursor is 0.
constexpr int16_t NoPassing = -2;
// EnterStage: the stage before is not passed.
constexpr int16_t StageNotPassed = -3;
// ExitStage: the position is not the current stage.
constexpr int16_t NotCurrentStage = -3;
// EnterPatch, AddEvent, ExitStage: the current passing has no current stage.
constexpr int16_t NoStage = -3;
// ExitPassing: the passing was judged and marked failed.
constexpr int16_t PassingFailed = -3;
// EnterStage: the position is more than one beyond the current stage.
constexpr int16_t PositionTooFar = -4;
// AddEvent: the current stage has no current patch.
constexpr int16_t NoPatch = -4;
// Memory for the changed log could not be had; the log is unchanged.
constexpr int16_t NoMemory = -5;
} // namespace StageCode

class StageLogDraft;

class StageLog {
public:
    explicit StageLog(LogHolder* holder);

    // A fresh 30-byte log in the holder, replacing (and freeing) any log it
    // held; false when memory is exhausted, the holder is unchanged then.
    bool Initialize();
    // Frees the log buffer and empties the holder.
    void Release();
    // The length of the log found by walking it; -1 when there is no buffer
    // or it cannot be walked.
    int32_t TotalSize() const;
    int32_t MaxSize() const;

    // The record at those positions, or the last record of that level in
    // the log when none matches; nullptr when the log has none.
    uint8_t* PassingAt(int16_t i) const;
    uint8_t* StageAt(int16_t i, int16_t j) const;
    uint8_t* PatchAt(int16_t i, int16_t j, int16_t k) const;
    uint8_t* EventAt(int16_t i, int16_t j, int16_t k, int16_t l) const;

    int16_t EnterPassing(int16_t expected, int16_t position);
    int16_t ExitPassing();
    int16_t EnterStage(int16_t position);
    int16_t ExitStage(bool failed, int16_t position);
    int16_t EnterPatch(int16_t position);
    int16_t AddEvent(uint16_t code, int16_t position);

    // Writes the report into the named file (created or replaced); false
    // when there is no file name or the file cannot be created or written.
    bool Report(const char* fileName) const;
    // Appends the hexadecimal dump of the log to an open report file; false
    // when there is no file, no log that can be walked, or a write failed.
    bool MemoryDump(platform::File* file) const;

private:
    bool Walk(LogLayout& layout) const;
    uint8_t* RecordAt(int32_t offset) const;
    bool OpenDraft(StageLogDraft& draft) const;
    int16_t Commit(StageLogDraft& draft);

    int16_t HeaderSize = 1;
    int16_t PassingSize = 3;
    int16_t StageSize = 10;
    int16_t PatchSize = 10;
    int16_t EventSize = 6;
    int16_t MaxLogSize;
    LogHolder* Holder;
};
