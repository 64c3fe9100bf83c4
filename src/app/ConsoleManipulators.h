#pragma once
// Stream manipulators acting on the program's ConsoleStream: inserted into
// any output stream, each changes the ConsoleStream and passes the stream
// on unchanged. Without a ConsoleStream (no colour display adapter) they
// change nothing, and the text around them still reaches standard output,
// without colour.
#include <cstdint>
#include <ios>

#include "base/OutStream.h"

// The colours the tool uses.
constexpr uint8_t ColourNormal = 7;
constexpr uint8_t ColourLightGreen = 10;
constexpr uint8_t ColourLightRed = 12;
constexpr uint8_t ColourYellow = 14;
constexpr uint8_t ColourWhite = 15;

struct ColourSetting {
    uint8_t colour;
    bool background;
};
// Following text on the screen in that text / background colour.
ColourSetting SetColour(uint8_t colour);
ColourSetting SetBackground(uint8_t colour);
OutStream& operator<<(OutStream& stream, const ColourSetting& setting);

OutStream& ScreenOn(OutStream& stream);
OutStream& ScreenOff(OutStream& stream);
OutStream& LogOn(OutStream& stream);
OutStream& LogOff(OutStream& stream);

struct LogOpening {
    const char* name;
    std::ios_base::openmode mode;
};
// Opens the ConsoleStream's log (see ConsoleStream::OpenLog).
LogOpening OpenLog(const char* name, std::ios_base::openmode mode = std::ios_base::openmode());
OutStream& operator<<(OutStream& stream, const LogOpening& opening);

struct ColouredText {
    uint8_t colour;
    const char* text;
};
// Inserted into a stream: SetColour(colour), the text, SetColour(7).
ColouredText WriteInColour(uint8_t colour, const char* text);
OutStream& operator<<(OutStream& stream, const ColouredText& coloured);
