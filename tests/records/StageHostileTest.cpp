// Log buffers handed over by a caller are outside input: counts beyond the
// limits, records running past the buffer's end and cursors that contradict
// their counts are refused without reading or writing outside the buffer
// (the sanitizer run checks the bounds).
#include "records/StageTestSupport.h"

namespace {

Bytes Fresh() {
    Bytes bytes(30, 0);
    bytes[0] = 0x10;
    bytes[2] = 0x10;
    bytes[5] = 0x10;
    bytes[15] = 0x01;
    return bytes;
}

Bytes With(Bytes bytes, size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
}

// The bytes cut or padded with zeros to length.
Bytes Padded(Bytes bytes, size_t length) {
    bytes.resize(length, 0);
    return bytes;
}

} // namespace

TEST_F(StageTest, BuffersThatCannotBeWalkedAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"header ChildCount 15", Padded({0xF1}, 9037)},
        {"passing with 9 stages", Padded(With(Fresh(), 2, 0x90), 9037)},
        {"stage with 9 patches", Padded(With(Fresh(), 5, 0x90), 9037)},
        {"patch with 200 events", Padded(With(Fresh(), 15, 200), 9037)},
        {"fresh log cut one byte short", Padded(Fresh(), 29)},
        {"header naming a passing that is not there", {0x11}},
        {"four passings in ten bytes", Padded({0x44, 0x11, 0x10}, 10)},
        {"event running past the end", Padded(With(Fresh(), 15, 0x02), 35)},
    };
    for (const Case& c : cases) {
        HandOver(c.bytes);
        EXPECT_EQ(log.TotalSize(), -1) << c.what;
        EXPECT_EQ(log.PassingAt(1), nullptr) << c.what;
        EXPECT_EQ(log.StageAt(1, 1), nullptr) << c.what;
        EXPECT_EQ(log.PatchAt(1, 1, 1), nullptr) << c.what;
        EXPECT_EQ(log.EventAt(1, 1, 1, 1), nullptr) << c.what;
        EXPECT_EQ(log.EnterPassing(1, 0), StageCode::NoLog) << c.what;
        EXPECT_EQ(log.ExitPassing(), StageCode::NoLog) << c.what;
        EXPECT_EQ(log.EnterStage(0), StageCode::NoLog) << c.what;
        EXPECT_EQ(log.ExitStage(false, 1), StageCode::NoLog) << c.what;
        EXPECT_EQ(log.EnterPatch(0), StageCode::NoLog) << c.what;
        EXPECT_EQ(log.AddEvent(1, 0), StageCode::NoLog) << c.what;
        EXPECT_EQ(Held(), c.bytes) << c.what;
        ASSERT_TRUE(log.Report("C:\\PELLAM.LOG")) << c.what;
        const std::string report = ReadHost("PELLAM.LOG");
        EXPECT_EQ(report.substr(report.size() - 19), "Record ... Corrupt!") << c.what;
    }

    // A buffer whose holder claims no length is not read at all.
    HandOver(Fresh());
    holder.Length = 0;
    EXPECT_EQ(log.TotalSize(), -1);
    EXPECT_EQ(log.EnterPassing(1, 0), StageCode::NoLog);
    holder.Length = 30;
}

// Walkable logs whose cursors say something else than their counts: the
// report still lists them, but no editing operation works on them.
TEST_F(StageTest, LogsWhoseCursorsContradictTheirCountsAreNotEdited) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"no passing and none prepared", {0x00}},
        {"current passing beyond the count", With(Fresh(), 0, 0x12)},
        {"current stage beyond the count", With(With(Fresh(), 0, 0x11), 2, 0x13)},
        {"current patch not the last", With(With(With(Fresh(), 0, 0x11), 2, 0x11), 5, 0x20)},
    };
    for (const Case& c : cases) {
        HandOver(Padded(c.bytes, 200));
        EXPECT_GT(log.TotalSize(), 0) << c.what;
        EXPECT_EQ(log.EnterPassing(1, 0), StageCode::NoLog) << c.what;
        EXPECT_EQ(log.EnterStage(0), StageCode::NoLog) << c.what;
        EXPECT_EQ(log.EnterPatch(0), StageCode::NoLog) << c.what;
        EXPECT_EQ(log.AddEvent(1, 0), StageCode::NoLog) << c.what;
        EXPECT_EQ(log.ExitStage(false, 1), StageCode::NoLog) << c.what;
        EXPECT_EQ(log.ExitPassing(), StageCode::NoLog) << c.what;
        EXPECT_EQ(Held(), Padded(c.bytes, 200)) << c.what;
        EXPECT_TRUE(log.Report("C:\\PELLAM.LOG")) << c.what;
    }
}

// A caller that keeps only the walked part of a log (its "Variable Data
// Size") hands back a buffer without the spare bytes a prepared record will
// grow into; the log makes room instead of writing past the end.
TEST_F(StageTest, LogKeptAtItsWalkedLengthCanStillBeEntered) {
    ASSERT_TRUE(log.Initialize());
    ASSERT_EQ(log.EnterPassing(1, 0), 0);
    ASSERT_EQ(log.EnterPassing(2, 0), 0);
    ASSERT_EQ(log.TotalSize(), 43);
    ASSERT_EQ(holder.Length, 59);
    const Bytes kept = Walked();

    ASSERT_EQ(log.EnterStage(0), 0);
    ASSERT_EQ(log.AddEvent(3, 0), 0);
    const Bytes whole = Walked();

    HandOver(kept);
    ASSERT_EQ(log.EnterStage(0), 0);
    ASSERT_EQ(log.AddEvent(3, 0), 0);
    EXPECT_EQ(Walked(), whole);
    EXPECT_EQ(holder.Length, 59);

    // Spare bytes left over by an earlier writer are taken over as blanks.
    Bytes dirty = kept;
    dirty.resize(59, 0xFF);
    HandOver(dirty);
    ASSERT_EQ(log.EnterStage(0), 0);
    ASSERT_EQ(log.AddEvent(3, 0), 0);
    EXPECT_EQ(Walked(), whole);
}

TEST_F(StageTest, EventWithoutACurrentPatch) {
    // Passing 1 with its stage 1 current, whose only patch is still the
    // prepared blank.
    Bytes bytes = Fresh();
    bytes[0] = 0x11;
    bytes[1] = 0x11;
    bytes[2] = 0x11;
    bytes[3] = 0x01;
    bytes[4] = 0x11;
    HandOver(bytes);
    EXPECT_EQ(log.AddEvent(1, 0), StageCode::NoPatch);
    EXPECT_EQ(Held(), bytes);
    EXPECT_EQ(log.EnterPatch(0), 0);
    EXPECT_EQ(log.AddEvent(1, 0), 0);
}

TEST_F(StageTest, AtTheStageLimitTheSeventhStageIsExamined) {
    ASSERT_TRUE(log.Initialize());
    ASSERT_EQ(log.EnterPassing(8, 0), 0);
    for (int16_t j = 1; j <= 8; ++j) {
        ASSERT_EQ(log.EnterStage(0), 0) << j;
        if (j < 8) {
            ASSERT_EQ(log.ExitStage(false, j), 0) << j;
        }
    }
    // Stage 8 is still processing; entering a ninth stage looks at stage 7.
    EXPECT_EQ(log.EnterStage(0), 0);
    EXPECT_EQ(log.PassingAt(1)[1], 0x88);
    EXPECT_EQ(log.StageAt(1, 8)[0], 0x19);
}
