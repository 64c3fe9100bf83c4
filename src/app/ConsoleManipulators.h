#pragma once
// Stream manipulators acting on the program's ConsoleStream: inserted into
// any output stream, each changes the ConsoleStream and passes the stream
// on unchanged. Without a ConsoleStream (no colour display adapter) they
// change nothing, and the text around them still reaches standard output,
// without colour.
#include <cstdint>
#include <ios>
#include <ostream>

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
std::ostream& operator<<(std::ostream& stream, const ColourSetting& setting);

std::ostream& ScreenOn(std::ostream& stream);
std::ostream& ScreenOff(std::ostream& stream);
std::ostream& LogOn(std::ostream& stream);
std::ostream& LogOff(std::ostream& stream);

struct LogOpening {
    const char* name;
    std::ios_base::openmode mode;
};
// Opens the ConsoleStream's log (see ConsoleStream::OpenLog).
LogOpening OpenLog(const char* name, std::ios_base::openmode mode = std::ios_base::openmode());
std::ostream& operator<<(std::ostream& stream, const LogOpening& opening);

struct ColouredText {
    uint8_t colour;
    const char* text;
};
// Inserted into a stream: SetColour(colour), the text, SetColour(7).
ColouredText WriteInColour(uint8_t colour, const char* text);
std::ostream& operator<<(std::ostream& stream, const ColouredText& coloured);
