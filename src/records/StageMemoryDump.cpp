// The hexadecimal dump of the log buffer that ends a stage-check report:
// sixteen bytes a row, each row led by the address and offset of its first
// byte. Addresses are offsets from the start of the log buffer.
#include "records/StageLog.h"
#include "records/StageReportWriter.h"

bool StageLog::MemoryDump(platform::File* file) const {
    LogLayout layout;
    if (file == nullptr || !Walk(layout)) return false;
    ReportWriter out(file);
    const int32_t size = layout.End;
    const uint8_t* log = Holder->Buffer;
    out.Print("                                  Memory Dump\n");
    out.Print("%s", ReportEqualsLine);
    out.Print("Address [0x%08X] - [0x%08X]\n", 0u, static_cast<unsigned>(size));
    out.Print("Variable Data Size = %d\n\n", static_cast<int>(size));
    out.Print("                       | 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n");
    out.Print("             -----------------------------------------------------------\n");
    for (int32_t offset = 0; offset < size; ++offset) {
        if (offset % 16 == 0)
            out.Print("0x%08X : %08Xh | ", static_cast<unsigned>(offset), static_cast<unsigned>(offset));
        out.Print("%02X ", log[offset]);
        if (offset % 16 == 15) out.Print("\n");
    }
    out.Print("\n\n");
    return out.Ok();
}
