#pragma once
// The program's two output channels: formatted output (Printf) and the
// console stream (Console), both reaching standard output of the platform.
// A ConsoleStream may replace the console stream's buffer while attached.
#include "base/OutStream.h"

// Formatted output with %-placeholders to standard output; the count of
// bytes written.
int Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The console stream: insertion, Endl for the end of line.
OutStream& Console();
