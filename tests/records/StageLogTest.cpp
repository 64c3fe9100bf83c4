// The stage-check log's worked sequences: the fresh log, entering and
// closing passings, stages and patches, adding events, roll-over at the
// limits, re-entry at a position, and the locating operations.
#include <functional>

#include "records/StageTestSupport.h"

namespace {

// Count and state nibble: the record count in a count/cursor byte, or the state in a record's
// first byte.
uint8_t High(uint8_t byte) { return static_cast<uint8_t>(byte >> 4); }
// Cursor and number nibble: the current record (0 for none) in a count/cursor byte, or the
// record's own number.
uint8_t Low(uint8_t byte) { return static_cast<uint8_t>(byte & 0x0F); }

// Initialize's 30 bytes: a header of 0x10 for one prepared passing with none current; passing
// bytes at 1 to 3 with stage byte 0x10; a 10-byte stage at 4 whose patch byte 0x10 marks one
// prepared patch; a 10-byte patch at 14 with one event slot; and a 6-byte blank event at 24.
const Bytes kFresh = {0x10, 0x00, 0x10, 0x00, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x00,
                      0x01, 0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0};

} // namespace

// Both cursors read 0 on a fresh log, the header's and passing 1's, so nothing is current until
// EnterPassing and EnterStage run; MaxSize is 9037 bytes.
TEST_F(StageTest, InitializeGivesTheFreshLog) {
    ASSERT_TRUE(log.Initialize());
    EXPECT_EQ(Held(), kFresh);
    EXPECT_EQ(log.TotalSize(), 30);
    EXPECT_EQ(log.MaxSize(), 9037);
    EXPECT_EQ(Low(holder.Buffer[0]), 0);
    EXPECT_EQ(Low(log.PassingAt(1)[1]), 0);

    // A second Initialize replaces the log (the old buffer is freed; the
    // sanitizer run reports a leak otherwise).
    ASSERT_EQ(log.EnterPassing(3, 0), 0);
    ASSERT_TRUE(log.Initialize());
    EXPECT_EQ(Held(), kFresh);
}

TEST_F(StageTest, ReleaseEmptiesTheHolderAndLeavesNoLog) {
    ASSERT_TRUE(log.Initialize());
    // After Release every operation sees no log: locators return null, TotalSize returns -1 and
    // each editing call returns StageCode::NoLog.
    log.Release();
    EXPECT_EQ(holder.Buffer, nullptr);
    EXPECT_EQ(holder.Length, 0);
    EXPECT_EQ(log.TotalSize(), -1);
    EXPECT_EQ(log.PassingAt(1), nullptr);
    EXPECT_EQ(log.EnterPassing(1, 0), StageCode::NoLog);
    EXPECT_EQ(log.ExitPassing(), StageCode::NoLog);
    EXPECT_EQ(log.EnterStage(0), StageCode::NoLog);
    EXPECT_EQ(log.ExitStage(false, 1), StageCode::NoLog);
    EXPECT_EQ(log.EnterPatch(0), StageCode::NoLog);
    EXPECT_EQ(log.AddEvent(1, 0), StageCode::NoLog);
}

TEST_F(StageTest, FirstPassingTakesOverThePreparedBlank) {
    ASSERT_TRUE(log.Initialize());
    // The first passing fills the prepared blank instead of appending. The header becomes 0x11
    // (one passing, current 1) and the passing 0x11 (state 1, number 1). The stage byte stays 0x10
    // and byte 3 holds the expected stage count 3, so the size stays 30.
    ASSERT_EQ(log.EnterPassing(3, 0), 0);
    Bytes expected = kFresh;
    expected[0] = 0x11;
    expected[1] = 0x11;
    expected[2] = 0x10;
    expected[3] = 0x03;
    EXPECT_EQ(Held(), expected);
    EXPECT_EQ(log.TotalSize(), 30);
}

// Each step runs on the log the steps before it left; a refused step must
// leave every byte as it was.
TEST_F(StageTest, StageEntryRulesAndCodes) {
    // code is the return value: 0 for done, -2 for no passing, -3 for no current stage or a stage
    // in the wrong state, -4 for a position that is not allowed; size is TotalSize after the step.
    struct Step {
        const char* what;
        std::function<int16_t()> run;
        int16_t code;
        int32_t size;
    };
    // Sizes trace the record lengths: a new stage adds 26 (stage 10, patch 10, event 6), giving
    // 56; a second event adds 6, giving 62; a second patch adds 16, giving 78.
    const Step steps[] = {
        {"stage before any passing", [&] { return log.EnterStage(0); }, -2, 30},
        {"patch before any passing", [&] { return log.EnterPatch(0); }, -2, 30},
        {"event before any passing", [&] { return log.AddEvent(1, 0); }, -2, 30},
        {"stage exit before any passing", [&] { return log.ExitStage(false, 1); }, -2, 30},
        {"passing exit before any passing", [&] { return log.ExitPassing(); }, -2, 30},
        {"passing", [&] { return log.EnterPassing(3, 0); }, 0, 30},
        {"patch without a stage", [&] { return log.EnterPatch(0); }, -3, 30},
        {"event without a stage", [&] { return log.AddEvent(1, 0); }, -3, 30},
        {"stage exit without a stage", [&] { return log.ExitStage(false, 1); }, -3, 30},
        {"stage 2 while none entered", [&] { return log.EnterStage(2); }, -4, 30},
        {"stage 1", [&] { return log.EnterStage(0); }, 0, 30},
        {"stage 2 while stage 1 processing", [&] { return log.EnterStage(0); }, -3, 30},
        {"stage 3 while stage 1 current", [&] { return log.EnterStage(3); }, -4, 30},
        {"exit of a stage that is not current", [&] { return log.ExitStage(false, 2); }, -3, 30},
        {"exit of stage 1", [&] { return log.ExitStage(false, 1); }, 0, 30},
        {"stage 2", [&] { return log.EnterStage(0); }, 0, 56},
        {"event takes the prepared slot", [&] { return log.AddEvent(7, 0); }, 0, 56},
        {"second event", [&] { return log.AddEvent(8, 0); }, 0, 62},
        {"second patch", [&] { return log.EnterPatch(0); }, 0, 78},
        {"failed exit of stage 2", [&] { return log.ExitStage(true, 2); }, 0, 78},
        {"stage 3 after a failed stage", [&] { return log.EnterStage(0); }, -3, 78},
        {"stage 2 again after the passed stage 1", [&] { return log.EnterStage(2); }, 0, 56},
    };
    ASSERT_TRUE(log.Initialize());
    for (const Step& step : steps) {
        const Bytes before = Held();
        EXPECT_EQ(step.run(), step.code) << step.what;
        EXPECT_EQ(log.TotalSize(), step.size) << step.what;
        // Refused steps must leave the log unchanged; successful ones are checked only by size.
        if (step.code != 0) {
            EXPECT_EQ(Held(), before) << step.what;
        }
    }
}

TEST_F(StageTest, StageAndPatchTimesAndStates) {
    ASSERT_TRUE(log.Initialize());
    ASSERT_EQ(log.EnterPassing(2, 0), 0);
    ASSERT_EQ(log.EnterStage(0), 0);
    // A stage keeps its enter time at +2 and its exit time at +6, which is 0 while it is open; a
    // patch uses the same offsets.
    const uint8_t* stage = log.StageAt(1, 1);
    EXPECT_EQ(stage[0], 0x11); // State 1, Number 1
    EXPECT_EQ(stage[1], 0x11); // one patch, the current one
    EXPECT_EQ(ReadTime(stage + 2), T0);
    EXPECT_EQ(ReadTime(stage + 6), 0);
    const uint8_t* patch = log.PatchAt(1, 1, 1);
    EXPECT_EQ(patch[0], 0x01); // no event yet, Number 1
    EXPECT_EQ(patch[1], 0x01);
    EXPECT_EQ(ReadTime(patch + 2), T0);

    clock.Set(T0 + 10);
    // Entering a patch closes the current one at the clock's time and opens the new one at that
    // same time.
    ASSERT_EQ(log.EnterPatch(0), 0);
    EXPECT_EQ(ReadTime(log.PatchAt(1, 1, 1) + 6), T0 + 10); // the previous patch is closed
    EXPECT_EQ(ReadTime(log.PatchAt(1, 1, 2) + 2), T0 + 10);

    clock.Set(T0 + 20);
    // A failed exit sets state 3 and stamps both the stage and its current patch, while the
    // earlier patch keeps its own exit time of T0 + 10.
    ASSERT_EQ(log.ExitStage(true, 1), 0);
    EXPECT_EQ(High(log.StageAt(1, 1)[0]), 3);
    EXPECT_EQ(ReadTime(log.StageAt(1, 1) + 6), T0 + 20);
    EXPECT_EQ(ReadTime(log.PatchAt(1, 1, 2) + 6), T0 + 20);
    EXPECT_EQ(ReadTime(log.PatchAt(1, 1, 1) + 6), T0 + 10);

    // A new patch puts its stage back into processing.
    ASSERT_EQ(log.EnterPatch(0), 0);
    EXPECT_EQ(High(log.StageAt(1, 1)[0]), 1);

    clock.Set(T0 + 30);
    // The event lands in patch 3; its code is stored little-endian, 0xBEEF as EF BE, followed by
    // the 4-byte time.
    ASSERT_EQ(log.AddEvent(0xBEEF, 0), 0);
    const uint8_t* event = log.EventAt(1, 1, 3, 1);
    EXPECT_EQ(event[0], 0xEF);
    EXPECT_EQ(event[1], 0xBE);
    EXPECT_EQ(ReadTime(event + 2), T0 + 30);
}

TEST_F(StageTest, FifthPassingRollsOutTheFirstWithAllItHolds) {
    ASSERT_TRUE(log.Initialize());
    ASSERT_EQ(log.EnterPassing(1, 0), 0);
    ASSERT_EQ(log.EnterStage(0), 0);
    ASSERT_EQ(log.AddEvent(1, 0), 0);
    ASSERT_EQ(log.AddEvent(2, 0), 0); // passing 1 spans offsets 1..35
    for (int n = 2; n <= 4; ++n) {
        ASSERT_EQ(log.EnterPassing(1, 0), 0);
    }
    // Passing 1 takes 35 bytes after the header, and each later passing adds 13: 3 passing bytes
    // and 10 blank stage bytes.
    EXPECT_EQ(log.TotalSize(), 36 + 3 * 13);

    // The fifth passing drops passing 1 with all 35 of its bytes and adds 13, giving 1 + 4 × 13 =
    // 53. Count and cursor stay at 4 (0x44), the kept passings keep numbers 2 to 5, and the new
    // one, expecting 7 stages, starts at offset 40.
    ASSERT_EQ(log.EnterPassing(7, 0), 0);
    EXPECT_EQ(holder.Buffer[0], 0x44);
    EXPECT_EQ(log.TotalSize(), 1 + 4 * 13);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(Low(log.PassingAt(static_cast<int16_t>(i))[0]), i + 1) << i;
    }
    EXPECT_EQ(log.PassingAt(4)[2], 7);
    EXPECT_EQ(log.PassingAt(4) - holder.Buffer, 1 + 3 * 13);
}

// Entering past each level's limit keeps the count at the limit, drops the
// oldest record and numbers on from the newest, 1 following 15.
TEST_F(StageTest, RollOverNumbersFifteenThenOne) {
    // counts reads the parent's count/cursor byte, which must end as limit × 0x11, with count and
    // cursor both at the limit.
    struct Case {
        const char* level;
        int limit;
        std::function<void(int)> enter; // enters record n (1-based)
        std::function<const uint8_t*(int)> at;
        std::function<uint8_t()> counts; // the parent's ChildCount/Cursor byte
    };
    const Case cases[] = {
        {"passing", 4, [&](int) { ASSERT_EQ(log.EnterPassing(1, 0), 0); },
         [&](int i) { return log.PassingAt(static_cast<int16_t>(i)); }, [&] { return holder.Buffer[0]; }},
        {"stage", 8,
         [&](int n) {
             if (n > 1) {
                 // Up to the limit the current stage is the newest, at position n - 1; once the
                 // count is held at 8, the current stage is always at position 8.
                 ASSERT_EQ(log.ExitStage(false, static_cast<int16_t>(n > 8 ? 8 : n - 1)), 0);
             }
             ASSERT_EQ(log.EnterStage(0), 0);
         },
         [&](int j) { return log.StageAt(1, static_cast<int16_t>(j)); }, [&] { return log.PassingAt(1)[1]; }},
        {"patch", 8, [&](int) { ASSERT_EQ(log.EnterPatch(0), 0); },
         [&](int k) { return log.PatchAt(1, 1, static_cast<int16_t>(k)); }, [&] { return log.StageAt(1, 1)[1]; }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(log.Initialize());
        if (std::string(c.level) != "passing") {
            ASSERT_EQ(log.EnterPassing(1, 0), 0);
            if (std::string(c.level) == "patch") {
                ASSERT_EQ(log.EnterStage(0), 0);
            }
        }
        // Entering the stage already created patch 1, so the patch case starts at 2; each level
        // ends with 16 records entered.
        const int start = std::string(c.level) == "patch" ? 2 : 1;
        for (int n = start; n <= 16; ++n) c.enter(n);
        EXPECT_EQ(c.counts(), c.limit * 0x11) << c.level;
        // The newest is numbered 1, after 15, 14, ...
        EXPECT_EQ(Low(c.at(c.limit)[0]), 1) << c.level;
        for (int p = 1; p < c.limit; ++p) {
            // Numbers run from 1 to 15 and then wrap: with a limit of 4, the kept records 13 to 16
            // read 13, 14, 15, 1; with a limit of 8 they read 9 to 15, then 1.
            EXPECT_EQ(Low(c.at(p)[0]), 16 - c.limit + p) << c.level << " " << p;
        }
    }
}

TEST_F(StageTest, FifthEventRollsOutTheFirst) {
    ASSERT_TRUE(log.Initialize());
    ASSERT_EQ(log.EnterPassing(1, 0), 0);
    ASSERT_EQ(log.EnterStage(0), 0);
    for (uint16_t code = 1; code <= 4; ++code) {
        ASSERT_EQ(log.AddEvent(code, 0), 0);
    }
    EXPECT_EQ(log.TotalSize(), 48);
    // A patch holds at most four events: the fifth drops event 1 and keeps the size at 48 (30 + 3
    // × 6), leaving codes 2 to 5.
    ASSERT_EQ(log.AddEvent(5, 0), 0);
    EXPECT_EQ(log.TotalSize(), 48);
    const uint8_t* patch = log.PatchAt(1, 1, 1);
    EXPECT_EQ(High(patch[0]), 4);
    EXPECT_EQ(patch[1], 4);
    for (int l = 1; l <= 4; ++l) {
        EXPECT_EQ(log.EventAt(1, 1, 1, static_cast<int16_t>(l))[0], l + 1) << l;
    }
}

TEST_F(StageTest, ReEntryCutsTheLogAtThePosition) {
    ASSERT_TRUE(log.Initialize());
    ASSERT_EQ(log.EnterPassing(1, 0), 0);
    ASSERT_EQ(log.EnterStage(0), 0);
    for (uint16_t code = 1; code <= 3; ++code) {
        ASSERT_EQ(log.AddEvent(code, 0), 0);
    }
    ASSERT_EQ(log.TotalSize(), 42);

    // Events 2 and 3 are dropped; the new event is event 2.
    ASSERT_EQ(log.AddEvent(9, 2), 0);
    // Keeping two events leaves 30 + 6 = 36 bytes, and the patch's count nibble drops to 2.
    EXPECT_EQ(log.TotalSize(), 36);
    EXPECT_EQ(log.PatchAt(1, 1, 1)[0], 0x21);
    EXPECT_EQ(log.PatchAt(1, 1, 1)[1], 2);
    EXPECT_EQ(log.EventAt(1, 1, 1, 1)[0], 1);
    EXPECT_EQ(log.EventAt(1, 1, 1, 2)[0], 9);

    // A position beyond the count just adds the next record.
    ASSERT_EQ(log.AddEvent(10, 4), 0);
    EXPECT_EQ(log.PatchAt(1, 1, 1)[1], 3);

    // Position 1 drops every event and starts again with one.
    ASSERT_EQ(log.AddEvent(11, 1), 0);
    EXPECT_EQ(log.TotalSize(), 30);
    EXPECT_EQ(log.PatchAt(1, 1, 1)[0], 0x11);
    EXPECT_EQ(log.EventAt(1, 1, 1, 1)[0], 11);

    // Stages: back to stage 2 of three, which stage 1 passed.
    ASSERT_EQ(log.ExitStage(false, 1), 0);
    ASSERT_EQ(log.EnterStage(0), 0);
    ASSERT_EQ(log.ExitStage(false, 2), 0);
    ASSERT_EQ(log.EnterStage(0), 0);
    // Three stages of 26 bytes follow the 4 header and passing bytes, 4 + 3 × 26 = 82; re-entering
    // at 2 drops stage 3 and restarts stage 2, leaving 56 bytes and count/cursor 0x22.
    ASSERT_EQ(log.TotalSize(), 82);
    ASSERT_EQ(log.EnterStage(2), 0);
    EXPECT_EQ(log.TotalSize(), 56);
    EXPECT_EQ(log.PassingAt(1)[1], 0x22);
    EXPECT_EQ(log.StageAt(1, 2)[0], 0x12);

    // Passings: position 1 leaves one fresh passing numbered 1.
    ASSERT_EQ(log.EnterPassing(1, 0), 0);
    ASSERT_EQ(log.EnterPassing(5, 1), 0);
    EXPECT_EQ(holder.Buffer[0], 0x11);
    Bytes expected = {0x11, 0x11, 0x10, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Walked covers only the walked part: the header, the passing (number 1, expecting 5) and 10
    // blank stage bytes; EnterStage then fills the stage back out to 30.
    EXPECT_EQ(Walked(), expected);
    ASSERT_EQ(log.EnterStage(0), 0);
    EXPECT_EQ(log.TotalSize(), 30);
}

TEST_F(StageTest, ReEnteringTheOnlyPatchRestartsItsStage) {
    ASSERT_TRUE(log.Initialize());
    ASSERT_EQ(log.EnterPassing(1, 0), 0);
    ASSERT_EQ(log.EnterStage(0), 0);
    clock.Set(T0 + 50);
    // Re-entering patch 1 while it is the only patch restarts both the stage's and the patch's
    // enter time at the clock's time.
    ASSERT_EQ(log.EnterPatch(1), 0);
    EXPECT_EQ(ReadTime(log.StageAt(1, 1) + 2), T0 + 50);
    EXPECT_EQ(ReadTime(log.PatchAt(1, 1, 1) + 2), T0 + 50);
    EXPECT_EQ(log.StageAt(1, 1)[1], 0x11);

    // With two patches the stage keeps its enter time.
    ASSERT_EQ(log.EnterPatch(0), 0);
    clock.Set(T0 + 90);
    // With two patches, position 1 cuts back to one patch (size 30), but the stage keeps its enter
    // time of T0 + 50.
    ASSERT_EQ(log.EnterPatch(1), 0);
    EXPECT_EQ(ReadTime(log.StageAt(1, 1) + 2), T0 + 50);
    EXPECT_EQ(log.StageAt(1, 1)[1], 0x11);
    EXPECT_EQ(log.TotalSize(), 30);
}

TEST_F(StageTest, ExitPassingJudgesTheStages) {
    enum Stage { Passed, Failed, Open };
    struct Case {
        const char* what;
        int expected;
        std::vector<Stage> stages;
        int16_t code;
        int state;
    };
    // ExitPassing either returns 0 and sets state 2, or returns -3 and sets state 3; a stage still
    // processing does not fail the passing, but fewer or more stages than expected, or a failed
    // one, do.
    const Case cases[] = {
        {"fewer stages than expected, all passed", 2, {Passed}, -3, 3},
        {"all expected stages passed", 2, {Passed, Passed}, 0, 2},
        {"a failed stage", 2, {Passed, Failed}, -3, 3},
        {"a stage still processing", 2, {Passed, Open}, 0, 2},
        {"more stages than expected", 1, {Passed, Passed}, -3, 3},
        {"no stage entered, one expected", 1, {}, 0, 2},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(log.Initialize());
        ASSERT_EQ(log.EnterPassing(static_cast<int16_t>(c.expected), 0), 0);
        int16_t position = 0;
        for (Stage stage : c.stages) {
            ASSERT_EQ(log.EnterStage(0), 0) << c.what;
            ++position;
            if (stage != Open) {
                ASSERT_EQ(log.ExitStage(stage == Failed, position), 0) << c.what;
            }
        }
        EXPECT_EQ(log.ExitPassing(), c.code) << c.what;
        EXPECT_EQ(High(log.PassingAt(1)[0]), c.state) << c.what;
    }
}

TEST_F(StageTest, LocatingFallsBackToTheLastRecordOfTheLevel) {
    ASSERT_TRUE(log.Initialize());
    ASSERT_EQ(log.EnterPassing(2, 0), 0);
    ASSERT_EQ(log.EnterStage(0), 0);
    ASSERT_EQ(log.ExitStage(false, 1), 0);
    ASSERT_EQ(log.EnterStage(0), 0);
    ASSERT_EQ(log.EnterPassing(1, 0), 0);
    ASSERT_EQ(log.EnterStage(0), 0);
    const uint8_t* lastStage = log.StageAt(2, 1);
    ASSERT_NE(lastStage, nullptr);
    // Passing 1 spans offsets 1 to 55: 3 bytes plus two 26-byte stages, the second at 30. Passing
    // 2 therefore starts at 56 and its stage at 59.
    EXPECT_EQ(lastStage - holder.Buffer, 56 + 3);
    EXPECT_EQ(log.StageAt(1, 2) - holder.Buffer, 30);
    // An index past the end, or 0, yields the last record of that level in the whole log, not the
    // last one under the named parent: StageAt(1, 3) lands on passing 2's stage.
    EXPECT_EQ(log.StageAt(1, 3), lastStage);
    EXPECT_EQ(log.StageAt(0, 1), lastStage);
    EXPECT_EQ(log.PassingAt(3), log.PassingAt(2));
    EXPECT_EQ(log.PatchAt(1, 1, 2), log.PatchAt(2, 1, 1));
    EXPECT_EQ(log.EventAt(1, 1, 1, 2), log.EventAt(2, 1, 1, 1));

    // A header with count 0 leaves one walked byte and no record to fall back to, so every locator
    // returns null.
    HandOver({0x00});
    EXPECT_EQ(log.TotalSize(), 1);
    EXPECT_EQ(log.PassingAt(1), nullptr);
    EXPECT_EQ(log.StageAt(1, 1), nullptr);
    EXPECT_EQ(log.PatchAt(1, 1, 1), nullptr);
    EXPECT_EQ(log.EventAt(1, 1, 1, 1), nullptr);
}
