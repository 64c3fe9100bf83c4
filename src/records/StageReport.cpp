// The stage-check report: a title with the current date and time, every
// passing with its stages, patches and events as a fixed-width table, then
// the memory dump of the log. Record addresses are shown as offsets from the
// start of the log buffer, so a report reads the same wherever the buffer
// lies.
#include <cstdio>

#include "platform/Platform.h"
#include "records/StageLog.h"
#include "records/StageRecordFields.h"
#include "records/StageReportWriter.h"

using namespace stagefields;

namespace {

struct TimeText {
    char text[32] = "";
};

// A stored time above 0 as local calendar time; the empty text otherwise.
TimeText FormatTime(int32_t seconds) {
    TimeText out;
    platform::Clock* clock = platform::Current().clock;
    platform::CalendarTime when;
    if (seconds > 0 && clock != nullptr && clock->LocalTime(seconds, when))
        std::snprintf(out.text, sizeof out.text, "%04d-%02d-%02d %02d:%02d:%02d", when.year, when.month, when.day,
                      when.hour, when.minute, when.second);
    return out;
}

// The result word of a stage State; states no operation produces read
// "Unknown".
const char* ResultWord(unsigned state) {
    static const char* const words[] = {"None", "Processing ...", "Pass", "Fail", "Pending ..."};
    return state < 5 ? words[state] : "Unknown";
}

void WriteTitle(ReportWriter& out) {
    out.Print("%s", ReportDashLine);
    out.Print("                                Pellam Report\n");
    char title[64] = "";
    platform::Clock* clock = platform::Current().clock;
    platform::CalendarTime now;
    if (clock != nullptr && clock->LocalTime(clock->Now(), now))
        std::snprintf(title, sizeof title, "                              %04d-%02d-%02d %02d:%02d:%02d", now.year,
                      now.month, now.day, now.hour, now.minute, now.second);
    out.Print("%s\n", title);
    out.Print("%s", ReportDashLine);
}

void WritePatch(ReportWriter& out, const uint8_t* log, const LogLayout& layout, int i, int j, int k) {
    const uint8_t* patch = log + layout.Patch[i][j][k];
    out.Print("%-8s%02d%-6s%-27s%-22s\n", "", Low(patch[0]), "", FormatTime(ReadI32(patch + EnterTimeAt)).text,
              FormatTime(ReadI32(patch + ExitTimeAt)).text);
    const int events = High(patch[0]) != 0 ? layout.Events[i][j][k] : 0;
    for (int l = 0; l < events; ++l) {
        const uint8_t* event = log + layout.Event[i][j][k][l];
        out.Print("%-20s*%-44sEvent#%d\n", "", FormatTime(ReadI32(event + EventTimeAt)).text,
                  static_cast<int16_t>(ReadU16(event + CodeAt)));
    }
}

void WriteStage(ReportWriter& out, const uint8_t* log, const LogLayout& layout, int i, int j) {
    const uint8_t* stage = log + layout.Stage[i][j];
    out.Print("%02d%-14s%-27s%-22s%s\n", Low(stage[0]), "", FormatTime(ReadI32(stage + EnterTimeAt)).text,
              FormatTime(ReadI32(stage + ExitTimeAt)).text, ResultWord(High(stage[0])));
    const int patches = Low(stage[1]) != 0 ? layout.Patches[i][j] : 0;
    for (int k = 0; k < patches; ++k) {
        if (k == 0) out.Print("        ------------------------------------------------------\n");
        WritePatch(out, log, layout, i, j, k);
    }
    out.Print("%s", ReportDashLine);
}

void WritePassing(ReportWriter& out, const uint8_t* log, const LogLayout& layout, int i) {
    const uint8_t* passing = log + layout.Passing[i];
    out.Print("0x%08X                         Passing#%02d\n", static_cast<unsigned>(layout.Passing[i]),
              Low(passing[0]));
    out.Print("%s", ReportEqualsLine);
    out.Print("%-8s%-8s%-27s%-22s%-16s\n", "Stage#", "Patch#", "EnterTime/*EventTime", "ExitTime", "Result/Event#");
    out.Print("%s", ReportDashLine);
    const int stages = Low(passing[1]) != 0 ? layout.Stages[i] : 0;
    for (int j = 0; j < stages; ++j) WriteStage(out, log, layout, i, j);
    out.Print("\n\n");
}

} // namespace

bool StageLog::Report(const char* fileName) const {
    if (fileName == nullptr || fileName[0] == '\0') return false;
    platform::Dos* dos = platform::Current().dos;
    if (dos == nullptr) return false;
    platform::File* file = dos->Open(fileName, "w");
    if (file == nullptr) return false;

    ReportWriter out(file);
    WriteTitle(out);
    LogLayout layout;
    bool dumped = true;
    if (Holder == nullptr || Holder->Buffer == nullptr) {
        out.Print("Record ... Initialize Fail!");
    } else if (!Walk(layout)) {
        // Counts beyond the limits or records past the buffer's end.
        out.Print("Record ... Corrupt!");
    } else if (High(Holder->Buffer[0]) == 0) {
        out.Print("Record ... Empty");
    } else {
        const int passings = Low(Holder->Buffer[0]) != 0 ? layout.Passings : 0;
        out.Print("\n");
        for (int i = 0; i < passings; ++i) WritePassing(out, Holder->Buffer, layout, i);
        dumped = MemoryDump(file);
    }
    const bool written = out.Ok() && dumped && file->Flush();
    delete file;
    return written;
}
