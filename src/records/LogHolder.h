#pragma once
// The caller's hold on a stage-check log: the buffer and its length in
// bytes. A StageLog keeps the address of the caller's LogHolder and replaces
// the buffer through it whenever the log grows or shrinks, so the length
// always travels with the buffer and a walk never reads past its end.
//
// The log owns the buffer it is handed: it frees the buffers it replaces and
// Release frees the last one. A buffer handed over must therefore come from
// AllocateLog.
#include <cstdint>

struct LogHolder {
    uint8_t* Buffer = nullptr;
    int32_t Length = 0;
};

// A zero-filled buffer of length bytes; nullptr when length is not positive
// or memory is exhausted.
uint8_t* AllocateLog(int32_t length);
void FreeLog(uint8_t* buffer);
