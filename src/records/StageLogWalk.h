#pragma once
// The walk over a stage-check log buffer: where every passing, stage, patch
// and event record lies. The walk is the only reader of the record counts,
// and it refuses a buffer whose counts exceed the limits of the log or whose
// records run past the end of the buffer, so nothing built on it reads out
// of bounds.
#include <cstdint>

struct RecordSizes {
    int16_t Header;
    int16_t Passing;
    int16_t Stage;
    int16_t Patch;
    int16_t Event;
};

struct LogLayout {
    static constexpr int MaxPassings = 4;
    static constexpr int MaxStages = 8;
    static constexpr int MaxPatches = 8;
    static constexpr int MaxEvents = 4;

    // Offset just past the last record met: the length of the log.
    int32_t End = 0;
    // Counts and record offsets by position (index = position - 1).
    int Passings = 0;
    int32_t Passing[MaxPassings] = {};
    int Stages[MaxPassings] = {};
    int32_t Stage[MaxPassings][MaxStages] = {};
    int Patches[MaxPassings][MaxStages] = {};
    int32_t Patch[MaxPassings][MaxStages][MaxPatches] = {};
    int Events[MaxPassings][MaxStages][MaxPatches] = {};
    int32_t Event[MaxPassings][MaxStages][MaxPatches][MaxEvents] = {};
    // The last record of each level met during the walk; -1 when none.
    int32_t LastPassing = -1;
    int32_t LastStage = -1;
    int32_t LastPatch = -1;
    int32_t LastEvent = -1;
};

// False when there is no buffer or the buffer cannot be walked.
bool WalkLog(const uint8_t* buffer, int32_t length, const RecordSizes& sizes, LogLayout& out);

// The record at the given 1-based positions; when no record matches, the
// last record of that level in the whole log; -1 when the log has none.
int32_t LocatePassing(const LogLayout& layout, int i);
int32_t LocateStage(const LogLayout& layout, int i, int j);
int32_t LocatePatch(const LogLayout& layout, int i, int j, int k);
int32_t LocateEvent(const LogLayout& layout, int i, int j, int k, int l);
