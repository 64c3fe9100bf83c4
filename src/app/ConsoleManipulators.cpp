#include "app/ConsoleManipulators.h"

#include "app/ConsoleStream.h"
#include "base/ProgramObjects.h"

ColourSetting SetColour(uint8_t colour) { return ColourSetting{colour, false}; }

ColourSetting SetBackground(uint8_t colour) { return ColourSetting{colour, true}; }

std::ostream& operator<<(std::ostream& stream, const ColourSetting& setting) {
    if (TheConsoleStream != nullptr) {
        if (setting.background) {
            TheConsoleStream->SetBackground(setting.colour);
        } else {
            TheConsoleStream->SetTextColour(setting.colour);
        }
    }
    return stream;
}

std::ostream& ScreenOn(std::ostream& stream) {
    if (TheConsoleStream != nullptr) TheConsoleStream->ScreenEnabled = true;
    return stream;
}

std::ostream& ScreenOff(std::ostream& stream) {
    if (TheConsoleStream != nullptr) TheConsoleStream->ScreenEnabled = false;
    return stream;
}

std::ostream& LogOn(std::ostream& stream) {
    if (TheConsoleStream != nullptr) TheConsoleStream->LogEnabled = true;
    return stream;
}

std::ostream& LogOff(std::ostream& stream) {
    if (TheConsoleStream != nullptr) TheConsoleStream->LogEnabled = false;
    return stream;
}

LogOpening OpenLog(const char* name, std::ios_base::openmode mode) { return LogOpening{name, mode}; }

std::ostream& operator<<(std::ostream& stream, const LogOpening& opening) {
    if (TheConsoleStream != nullptr) TheConsoleStream->OpenLog(opening.name, opening.mode);
    return stream;
}

ColouredText WriteInColour(uint8_t colour, const char* text) { return ColouredText{colour, text}; }

std::ostream& operator<<(std::ostream& stream, const ColouredText& coloured) {
    stream << SetColour(coloured.colour);
    if (coloured.text != nullptr) stream << coloured.text;
    return stream << SetColour(ColourNormal);
}
