/*
 * Defines the report's two rule lines and the writer's Print. Print sizes the formatted text with
 * a first vsnprintf pass over a copied argument list, then formats it into a buffer of exactly
 * that size plus a terminator and writes the text without the terminator. It clears ok when
 * formatting fails or the file takes fewer bytes than were formatted.
 */
#include "records/StageReportWriter.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/Dos.h"

const char* const ReportDashLine = "-------------------------------------------------------------------------------\n";
const char* const ReportEqualsLine =
    "===============================================================================\n";

void ReportWriter::Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // An empty result writes nothing and leaves ok unchanged.
    if (needed > 0) {
        std::vector<char> text(static_cast<size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        if (file->Write(text.data(), static_cast<size_t>(needed)) != static_cast<size_t>(needed)) ok = false;
    } else if (needed < 0) {
        ok = false;
    }
    va_end(args);
}
