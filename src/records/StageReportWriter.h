#pragma once
// Formatted text written to an open report file, remembering whether every
// write reached the file.
#include <cstdint>

namespace platform {
class File;
}

class ReportWriter {
public:
    explicit ReportWriter(platform::File* target) : file(target) {}
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Ok() const { return ok; }

private:
    platform::File* file;
    bool ok = true;
};

// The report's line of 79 '-' and of 79 '='.
extern const char* const ReportDashLine;
extern const char* const ReportEqualsLine;
