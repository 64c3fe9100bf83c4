// The editing operations of the stage-check log: entering passings, stages
// and patches, adding events, and closing stages and passings.
#include "platform/Platform.h"
#include "records/StageLog.h"
#include "records/StageLogDraft.h"
#include "records/StageRecordFields.h"

using namespace stagefields;

namespace {

// The levels of the log, each the children of the one above (the header
// holds the passings).
enum class Level { Passing, Stage, Patch, Event };

struct LevelRule {
    int limit;     // records in one parent
    int32_t block; // zero bytes appended for a new record and its first descendants
};

LevelRule RuleOf(Level level) {
    switch (level) {
    case Level::Passing: return {4, 29};
    case Level::Stage: return {8, 26};
    case Level::Patch: return {8, 16};
    case Level::Event: return {4, 6};
    }
    return {0, 0};
}

// A parent's count of children and the position of its current child.
struct Counts {
    int count;
    int cursor;
};

Counts ReadCounts(Level level, const uint8_t* parent) {
    switch (level) {
    case Level::Passing: return {High(parent[0]), Low(parent[0])};
    case Level::Event: return {parent[1], High(parent[0])};
    default: return {High(parent[1]), Low(parent[1])};
    }
}

void WriteCounts(Level level, uint8_t* parent, Counts counts) {
    switch (level) {
    case Level::Passing:
        SetHigh(parent[0], static_cast<unsigned>(counts.count));
        SetLow(parent[0], static_cast<unsigned>(counts.cursor));
        break;
    case Level::Event:
        SetHigh(parent[0], static_cast<unsigned>(counts.cursor));
        parent[1] = static_cast<uint8_t>(counts.count);
        break;
    default:
        SetHigh(parent[1], static_cast<unsigned>(counts.count));
        SetLow(parent[1], static_cast<unsigned>(counts.cursor));
        break;
    }
}

// A record that has not entered a child keeps exactly one prepared child;
// otherwise its current child is its last one.
bool Agree(Counts counts) { return counts.cursor == 0 ? counts.count == 1 : counts.cursor == counts.count; }

// The cursors along the current passing, stage and patch agree with their
// counts. The editing operations rely on it: the current record of every
// level is the last one, so the end of the log is the end of the current
// patch.
bool CurrentPathAgrees(StageLogDraft& draft) {
    const LogLayout& layout = draft.Layout();
    int32_t parent = 0;
    const Level levels[] = {Level::Passing, Level::Stage, Level::Patch, Level::Event};
    int i = 0, j = 0;
    for (Level level : levels) {
        const Counts counts = ReadCounts(level, draft.At(parent));
        if (!Agree(counts)) return false;
        if (counts.cursor == 0 || level == Level::Event) return true;
        const int current = counts.cursor - 1;
        switch (level) {
        case Level::Passing: parent = layout.Passing[i = current]; break;
        case Level::Stage: parent = layout.Stage[i][j = current]; break;
        default: parent = layout.Patch[i][j][current]; break;
        }
    }
    return true;
}

// Where a level's records sit: the current parent and its children's
// offsets. The cursors above the level must be set.
struct View {
    int32_t parent;
    const int32_t* children;
};

View ViewOf(StageLogDraft& draft, Level level) {
    const LogLayout& layout = draft.Layout();
    if (level == Level::Passing) return {0, layout.Passing};
    const int i = Low(*draft.At(0)) - 1;
    if (level == Level::Stage) return {layout.Passing[i], layout.Stage[i]};
    const int j = Low(draft.At(layout.Passing[i])[1]) - 1;
    if (level == Level::Patch) return {layout.Stage[i][j], layout.Patch[i][j]};
    const int k = Low(draft.At(layout.Stage[i][j])[1]) - 1;
    return {layout.Patch[i][j][k], layout.Event[i][j][k]};
}

int32_t ClockNow() {
    platform::Clock* clock = platform::Current().clock;
    return clock != nullptr ? clock->Now() : 0;
}

struct Added {
    int32_t record = 0; // offset of the new record
    int position = 0;   // its position within its parent
    int number = 0;     // its displayed number (events have none)
};

// Re-enters at position when asked, then adds a record at the level: takes
// over the prepared blank, rolls the oldest record out at the limit, or
// appends a zero block at the end of the log.
bool Add(StageLogDraft& draft, Level level, int16_t position, int32_t now, Added& added) {
    const LevelRule rule = RuleOf(level);
    View view = ViewOf(draft, level);
    Counts counts = ReadCounts(level, draft.At(view.parent));

    if (counts.cursor != 0 && position >= 1 && position <= counts.count) {
        const bool heldOne = counts.count == 1;
        draft.CutAt(view.children[position - 1], position == 1 ? rule.block : 0);
        counts = position == 1 ? Counts{1, 0} : Counts{position - 1, position - 1};
        WriteCounts(level, draft.At(view.parent), counts);
        if (level == Level::Patch && position == 1 && heldOne) WriteI32(draft.At(view.parent) + EnterTimeAt, now);
        if (!draft.Rewalk()) return false;
        view = ViewOf(draft, level);
    }

    if (counts.cursor == 0) {
        added.record = view.children[0];
        draft.EnsureBlank(added.record, rule.block);
        counts.cursor = 1;
        added.number = 1;
    } else if (counts.cursor == rule.limit) {
        added.number = Low(*draft.At(view.children[rule.limit - 1])) % 15 + 1;
        const int32_t first = view.children[0];
        const int32_t second = view.children[1];
        added.record = draft.Layout().End - (second - first);
        draft.RemoveAndAppend(first, second, rule.block);
    } else {
        added.record = draft.Layout().End;
        draft.CutAt(added.record, rule.block);
        counts = {counts.count + 1, counts.cursor + 1};
        added.number = counts.cursor;
    }
    WriteCounts(level, draft.At(view.parent), counts);
    added.position = counts.cursor;
    return draft.Rewalk();
}

int CurrentPassing(StageLogDraft& draft) { return Low(*draft.At(0)); }

int CurrentStage(StageLogDraft& draft) { return Low(draft.At(draft.Layout().Passing[CurrentPassing(draft) - 1])[1]); }

int16_t EnterPatchIn(StageLogDraft& draft, int16_t position, int32_t now) {
    if (CurrentPassing(draft) == 0) return StageCode::NoPassing;
    if (CurrentStage(draft) == 0) return StageCode::NoStage;
    Added added;
    if (!Add(draft, Level::Patch, position, now, added)) return StageCode::NoLog;
    const View view = ViewOf(draft, Level::Patch);
    SetHigh(*draft.At(view.parent), 1);
    uint8_t* patch = draft.At(added.record);
    SetLow(patch[0], static_cast<unsigned>(added.number));
    SetHigh(patch[0], 0);
    patch[1] = 1;
    WriteI32(patch + EnterTimeAt, now);
    WriteI32(patch + ExitTimeAt, 0);
    if (added.position > 1) WriteI32(draft.At(view.children[added.position - 2]) + ExitTimeAt, now);
    return StageCode::Done;
}

} // namespace

bool StageLog::OpenDraft(StageLogDraft& draft) const {
    if (Holder == nullptr) return false;
    return draft.Open(*Holder, {HeaderSize, PassingSize, StageSize, PatchSize, EventSize}) && CurrentPathAgrees(draft);
}

int16_t StageLog::Commit(StageLogDraft& draft) { return draft.Commit(*Holder) ? StageCode::Done : StageCode::NoMemory; }

int16_t StageLog::EnterPassing(int16_t expected, int16_t position) {
    StageLogDraft draft;
    if (!OpenDraft(draft)) return StageCode::NoLog;
    Added added;
    if (!Add(draft, Level::Passing, position, 0, added)) return StageCode::NoLog;
    uint8_t* passing = draft.At(added.record);
    SetLow(passing[0], static_cast<unsigned>(added.number));
    SetHigh(passing[0], 1);
    SetHigh(passing[1], 1);
    SetLow(passing[1], 0);
    passing[2] = static_cast<uint8_t>(expected);
    return Commit(draft);
}

int16_t StageLog::ExitPassing() {
    StageLogDraft draft;
    if (!OpenDraft(draft)) return StageCode::NoLog;
    const int i = CurrentPassing(draft);
    if (i == 0) return StageCode::NoPassing;
    const LogLayout& layout = draft.Layout();
    uint8_t* passing = draft.At(layout.Passing[i - 1]);
    const int expected = passing[2];
    bool failed = High(passing[1]) != expected;
    // Only a failed stage fails the passing; stages still open do not.
    for (int j = 1; !failed && j <= expected; ++j) {
        const int32_t stage = LocateStage(layout, i, j);
        failed = stage >= 0 && High(*draft.At(stage)) == 3;
    }
    SetHigh(passing[0], failed ? 3 : 2);
    const int16_t code = Commit(draft);
    if (code != StageCode::Done) return code;
    return failed ? StageCode::PassingFailed : StageCode::Done;
}

int16_t StageLog::EnterStage(int16_t position) {
    const int32_t now = ClockNow();
    StageLogDraft draft;
    if (!OpenDraft(draft)) return StageCode::NoLog;
    const int i = CurrentPassing(draft);
    if (i == 0) return StageCode::NoPassing;
    const int current = CurrentStage(draft);
    if (position > 0 && position > current + 1) return StageCode::PositionTooFar;
    int before = position > 0 ? position - 1 : current;
    if (before == LogLayout::MaxStages) before = LogLayout::MaxStages - 1;
    if (before != 0) {
        const int32_t stage = LocateStage(draft.Layout(), i, before);
        if (stage < 0 || High(*draft.At(stage)) != 2) return StageCode::StageNotPassed;
    }
    Added added;
    if (!Add(draft, Level::Stage, position, now, added)) return StageCode::NoLog;
    uint8_t* stage = draft.At(added.record);
    SetHigh(stage[0], 1);
    SetLow(stage[0], static_cast<unsigned>(added.number));
    SetHigh(stage[1], 1);
    SetLow(stage[1], 0);
    WriteI32(stage + EnterTimeAt, now);
    WriteI32(stage + ExitTimeAt, 0);
    if (!draft.Rewalk()) return StageCode::NoLog;
    const int16_t code = EnterPatchIn(draft, 0, now);
    if (code != StageCode::Done) return code;
    return Commit(draft);
}

int16_t StageLog::ExitStage(bool failed, int16_t position) {
    const int32_t now = ClockNow();
    StageLogDraft draft;
    if (!OpenDraft(draft)) return StageCode::NoLog;
    const int i = CurrentPassing(draft);
    if (i == 0) return StageCode::NoPassing;
    const int j = CurrentStage(draft);
    if (j == 0 || position != j) return StageCode::NotCurrentStage;
    const LogLayout& layout = draft.Layout();
    uint8_t* stage = draft.At(layout.Stage[i - 1][j - 1]);
    WriteI32(stage + ExitTimeAt, now);
    SetHigh(stage[0], failed ? 3 : 2);
    const int k = Low(stage[1]);
    if (k != 0) WriteI32(draft.At(layout.Patch[i - 1][j - 1][k - 1]) + ExitTimeAt, now);
    return Commit(draft);
}

int16_t StageLog::EnterPatch(int16_t position) {
    const int32_t now = ClockNow();
    StageLogDraft draft;
    if (!OpenDraft(draft)) return StageCode::NoLog;
    const int16_t code = EnterPatchIn(draft, position, now);
    if (code != StageCode::Done) return code;
    return Commit(draft);
}

int16_t StageLog::AddEvent(uint16_t code, int16_t position) {
    const int32_t now = ClockNow();
    StageLogDraft draft;
    if (!OpenDraft(draft)) return StageCode::NoLog;
    if (CurrentPassing(draft) == 0) return StageCode::NoPassing;
    const int j = CurrentStage(draft);
    if (j == 0) return StageCode::NoStage;
    const View patches = ViewOf(draft, Level::Patch);
    if (Low(draft.At(patches.parent)[1]) == 0) return StageCode::NoPatch;
    Added added;
    if (!Add(draft, Level::Event, position, now, added)) return StageCode::NoLog;
    uint8_t* event = draft.At(added.record);
    WriteU16(event + CodeAt, code);
    WriteI32(event + EventTimeAt, now);
    return Commit(draft);
}
