// The stage-check log over an arbitrary caller buffer: the input starts
// with a short script of editing operations, the rest is the log buffer.
// Each operation either succeeds, leaving a log that can still be walked
// and lies inside the buffer, or is refused and leaves the buffer byte for
// byte as it was (ExitPassing's PassingFailed alone may mark the passing).
// The record lookups give records inside the buffer, and the report is
// written whatever the buffer holds.
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/Clocks.h"
#include "host/HostConsole.h"
#include "host/dos/DosServices.h"
#include "platform/Platform.h"
#include "records/StageLog.h"
#include "support/DosRig.h"
#include "support/FuzzSupport.h"

namespace {

// Copies the Length bytes the holder points at into a vector, so a step's buffer can be compared
// byte for byte before and after.
std::vector<uint8_t> Held(const LogHolder& holder) {
    return std::vector<uint8_t>(holder.Buffer, holder.Buffer + holder.Length);
}

// A null record is a lookup that found nothing and always passes; any other record must start at
// or after Buffer and before Buffer + Length.
void ExpectInside(const LogHolder& holder, const uint8_t* record, const char* what) {
    if (record == nullptr) return;
    FUZZ_CHECK(record >= holder.Buffer && record < holder.Buffer + holder.Length, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DosRig rig;
    rig.Reset();
    FuzzInput in(data, size);
    // The script has 0 to 11 steps. Each step takes an op byte, a byte sign-extended to -128..127
    // as a, and a word reinterpreted as a signed 16-bit b.
    const int steps = in.Byte() % 12;
    struct Step {
        uint8_t op;
        int16_t a;
        int16_t b;
    };
    std::vector<Step> script;
    for (int i = 0; i < steps; ++i) {
        Step step;
        step.op = in.Byte();
        step.a = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
        step.b = static_cast<int16_t>(in.Word());
        script.push_back(step);
    }
    // Everything after the script becomes the log buffer. It is copied into memory from
    // AllocateLog, so the log can later release it; with no bytes left the holder stays as
    // constructed.
    const std::vector<uint8_t> bytes = in.Rest();

    LogHolder holder;
    StageLog log(&holder);
    if (!bytes.empty()) {
        holder.Buffer = AllocateLog(static_cast<int32_t>(bytes.size()));
        holder.Length = static_cast<int32_t>(bytes.size());
        std::memcpy(holder.Buffer, bytes.data(), bytes.size());
    }

    for (const Step& step : script) {
        // Both snapshots are taken before the step: the bytes, to check that a refusal changed
        // nothing, and walkability, to catch a step reported done on a log that could not be
        // walked.
        const std::vector<uint8_t> before = Held(holder);
        const bool walkable = log.TotalSize() >= 0;
        int16_t result = StageCode::Done;
        const char* name = "";
        switch (step.op % 7) {
        case 0:
            name = "EnterPassing";
            // Since b is signed, b % 8 gives -7..7.
            result = log.EnterPassing(static_cast<int16_t>(step.b % 8), step.a);
            break;
        case 1:
            name = "ExitPassing";
            result = log.ExitPassing();
            break;
        case 2:
            name = "EnterStage";
            result = log.EnterStage(step.a);
            break;
        case 3:
            name = "ExitStage";
            result = log.ExitStage((step.b & 1) != 0, step.a);
            break;
        case 4:
            name = "EnterPatch";
            result = log.EnterPatch(step.a);
            break;
        case 5:
            name = "AddEvent";
            result = log.AddEvent(step.b, step.a);
            break;
        default:
            name = "Initialize";
            // Initialize replaces whatever the buffer held with a fresh 30-byte log, so the result
            // checks below do not apply and the loop continues.
            FUZZ_CHECK(log.Initialize(), "a fresh log");
            FUZZ_CHECK(log.TotalSize() == 30 && holder.Length == 30, "a fresh log is 30 bytes");
            continue;
        }
        // Known results run from Done (0) down to NoMemory; a positive code or one below NoMemory
        // is unknown.
        FUZZ_CHECK(result <= 0 && result >= StageCode::NoMemory, std::string(name) + ": result code");
        if (result == StageCode::Done) {
            FUZZ_CHECK(walkable, std::string(name) + " done on a log that cannot be walked");
            const int32_t total = log.TotalSize();
            FUZZ_CHECK(total >= 0 && total <= holder.Length, std::string(name) + " left a log that cannot be walked");
        } else if (!(step.op % 7 == 1 && result == StageCode::PassingFailed)) {
            FUZZ_CHECK(Held(holder) == before,
                       std::string(name) + " refused (" + std::to_string(result) + ") but changed the buffer");
        } else {
            // ExitPassing refused with PassingFailed may still mark the passing in place, so only
            // the length is held to its old value.
            FUZZ_CHECK(holder.Length == static_cast<int32_t>(before.size()), "PassingFailed keeps the length");
        }
        // Every editing step on a log that could not be walked must be refused with NoLog,
        // whatever else it returned.
        if (!walkable) FUZZ_CHECK(result == StageCode::NoLog, std::string(name) + " on a log that cannot be walked");
    }

    const int32_t total = log.TotalSize();
    FUZZ_CHECK(total == -1 || (total >= 1 && total <= holder.Length), "TotalSize within the buffer");
    // The indexes include out-of-range ones, such as 0 and EventAt's last index -1 when i is 0;
    // each lookup must give null or a record inside the buffer.
    for (int16_t i = 0; i <= 5; ++i) {
        ExpectInside(holder, log.PassingAt(i), "PassingAt");
        ExpectInside(holder, log.StageAt(i, static_cast<int16_t>(i + 1)), "StageAt");
        ExpectInside(holder, log.PatchAt(1, i, static_cast<int16_t>(9 - i)), "PatchAt");
        ExpectInside(holder, log.EventAt(1, 1, i, static_cast<int16_t>(i - 1)), "EventAt");
    }
    if (total == -1) {
        FUZZ_CHECK(log.PassingAt(1) == nullptr && log.EventAt(1, 1, 1, 1) == nullptr, "no records in a refused log");
    }
    // Report must succeed even when TotalSize is -1. Release must then leave the holder's Buffer
    // null.
    FUZZ_CHECK(log.Report("C:\\STAGE.LOG"), "the report is written");
    log.Release();
    FUZZ_CHECK(holder.Buffer == nullptr, "released");
    return 0;
}
