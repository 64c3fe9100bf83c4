#pragma once
// The console stream's buffer while a colour display adapter is present:
// every character written to the console stream goes to up to three sinks,
// the screen (in colour), the former buffer when standard output is
// redirected to a file, and an optional log file.
#include <cstdint>
#include <ios>

#include "base/OutStream.h"

namespace platform {
class File;
class Screen;
} // namespace platform

class ConsoleStream : public StreamBuffer {
public:
    // Attaches itself to the console stream, keeping its former buffer.
    ConsoleStream();
    // As above, then OpenLog(logName, mode).
    explicit ConsoleStream(const char* logName, std::ios_base::openmode mode = std::ios_base::openmode());
    // Closes the log if it was opened and gives the console stream its
    // former buffer back.
    ~ConsoleStream() override;
    ConsoleStream(const ConsoleStream&) = delete;
    ConsoleStream& operator=(const ConsoleStream&) = delete;

    void SetTextColour(uint8_t colour);
    void SetBackground(uint8_t colour);
    // Opens the log with the mode given plus output: output alone creates
    // or empties the file, the append bit keeps it. Reports nothing.
    void OpenLog(const char* name, std::ios_base::openmode mode = std::ios_base::openmode());

    bool Redirected = false;
    bool ScreenEnabled = true;
    bool LogEnabled = false;

protected:
    void overflow(char c) override;
    int sync() override;

private:
    void CloseLog();

    platform::Screen* screen_ = nullptr;
    StreamBuffer* former_ = nullptr;
    platform::File* log_ = nullptr;
    bool logOpened_ = false;
};

// The program's console output; created by the main flow, released by its cleanup.
extern ConsoleStream* TheConsoleStream;
