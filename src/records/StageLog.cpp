/*
 * Sets up the caller's log and answers read-only queries about it. Each query walks the holder's
 * current buffer again through WalkLog, then resolves positions with the Locate functions. No
 * layout is cached, so a query always sees the buffer the holder holds at that moment.
 */
#include "records/StageLog.h"

#include "records/StageLogDraft.h"

namespace {

// The bytes of a fresh log: one prepared blank passing holding one blank
// stage, one blank patch and one blank event.
constexpr int32_t FreshLength = 30;

} // namespace

// 1 + 4 × (3 + 8 × (10 + 8 × (10 + 4 × 6))) = 9037, which fits in int16_t. The record sizes are
// declared before MaxLogSize, so their initializers have already run here.
StageLog::StageLog(LogHolder* holder)
    : MaxLogSize(static_cast<int16_t>(
          HeaderSize +
          LogLayout::MaxPassings *
              (PassingSize + LogLayout::MaxStages * (StageSize + LogLayout::MaxPatches *
                                                                     (PatchSize + LogLayout::MaxEvents * EventSize))))),
      Holder(holder) {}

bool StageLog::Initialize() {
    if (Holder == nullptr) return false;
    uint8_t* fresh = AllocateLog(FreshLength);
    if (fresh == nullptr) return false;
    // Header: one passing, cursor 0. Passing byte 1 at offset 2: one stage. Stage byte 1 at 5: one
    // patch. Patch byte 1 at 15: one event, at 24, ending at 30.
    fresh[0] = 0x10;
    fresh[2] = 0x10;
    fresh[5] = 0x10;
    fresh[15] = 0x01;
    // The log owns the buffer it held; replacing it must not leak it.
    FreeLog(Holder->Buffer);
    Holder->Buffer = fresh;
    Holder->Length = FreshLength;
    return true;
}

void StageLog::Release() {
    if (Holder == nullptr) return;
    FreeLog(Holder->Buffer);
    Holder->Buffer = nullptr;
    Holder->Length = 0;
}

bool StageLog::Walk(LogLayout& layout) const {
    if (Holder == nullptr) return false;
    return WalkLog(Holder->Buffer, Holder->Length, {HeaderSize, PassingSize, StageSize, PatchSize, EventSize}, layout);
}

int32_t StageLog::TotalSize() const {
    LogLayout layout;
    if (!Walk(layout)) return -1;
    return layout.End;
}

int32_t StageLog::MaxSize() const { return MaxLogSize; }

// A negative offset is the -1 that Locate gives when the level has no record. Callers walk first,
// which already refuses a null holder.
uint8_t* StageLog::RecordAt(int32_t offset) const { return offset < 0 ? nullptr : Holder->Buffer + offset; }

uint8_t* StageLog::PassingAt(int16_t i) const {
    LogLayout layout;
    if (!Walk(layout)) return nullptr;
    return RecordAt(LocatePassing(layout, i));
}

uint8_t* StageLog::StageAt(int16_t i, int16_t j) const {
    LogLayout layout;
    if (!Walk(layout)) return nullptr;
    return RecordAt(LocateStage(layout, i, j));
}

uint8_t* StageLog::PatchAt(int16_t i, int16_t j, int16_t k) const {
    LogLayout layout;
    if (!Walk(layout)) return nullptr;
    return RecordAt(LocatePatch(layout, i, j, k));
}

uint8_t* StageLog::EventAt(int16_t i, int16_t j, int16_t k, int16_t l) const {
    LogLayout layout;
    if (!Walk(layout)) return nullptr;
    return RecordAt(LocateEvent(layout, i, j, k, l));
}
