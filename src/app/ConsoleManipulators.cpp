/*
 * Each manipulator is either a small value struct built by a factory and applied by its
 * operator<<, or a function taking and returning the stream; all of them act only through
 * TheConsoleStream, checked for null on every use.
 */
#include "app/ConsoleManipulators.h"

#include "app/ConsoleStream.h"

ColourSetting SetColour(uint8_t colour) { return ColourSetting{colour, false}; }

ColourSetting SetBackground(uint8_t colour) { return ColourSetting{colour, true}; }

OutStream& operator<<(OutStream& stream, const ColourSetting& setting) {
    if (TheConsoleStream != nullptr) {
        // The background flag chosen by the factory decides which of the screen's two colours
        // changes.
        if (setting.background) {
            TheConsoleStream->SetBackground(setting.colour);
        } else {
            TheConsoleStream->SetTextColour(setting.colour);
        }
    }
    return stream;
}

OutStream& ScreenOn(OutStream& stream) {
    if (TheConsoleStream != nullptr) TheConsoleStream->ScreenEnabled = true;
    return stream;
}

OutStream& ScreenOff(OutStream& stream) {
    if (TheConsoleStream != nullptr) TheConsoleStream->ScreenEnabled = false;
    return stream;
}

OutStream& LogOn(OutStream& stream) {
    if (TheConsoleStream != nullptr) TheConsoleStream->LogEnabled = true;
    return stream;
}

OutStream& LogOff(OutStream& stream) {
    if (TheConsoleStream != nullptr) TheConsoleStream->LogEnabled = false;
    return stream;
}

// The name pointer is kept, not copied, so it must stay valid until the struct is inserted.
LogOpening OpenLog(const char* name, std::ios_base::openmode mode) { return LogOpening{name, mode}; }

OutStream& operator<<(OutStream& stream, const LogOpening& opening) {
    if (TheConsoleStream != nullptr) TheConsoleStream->OpenLog(opening.name, opening.mode);
    return stream;
}

ColouredText WriteInColour(uint8_t colour, const char* text) { return ColouredText{colour, text}; }

OutStream& operator<<(OutStream& stream, const ColouredText& coloured) {
    // The colour is set even for a null text, and ColourNormal is restored after, so later text is
    // not left coloured.
    stream << SetColour(coloured.colour);
    if (coloured.text != nullptr) stream << coloured.text;
    return stream << SetColour(ColourNormal);
}
