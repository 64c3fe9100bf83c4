#pragma once
// The 80x25 text screen: cells of a character and an attribute (background
// in bits 4-7, text colour in bits 0-3). Line feed starts a new line,
// carriage return goes to the line's start, the screen scrolls at the
// bottom. When the host's standard output is a terminal the text is also
// shown there with ANSI colours.
#include <array>
#include <cstdint>
#include <string>

#include "host/HostConsole.h"
#include "platform/Screen.h"

namespace host {

struct ScreenCell {
    char character = ' ';
    uint8_t attribute = 0x07;
};

class TextScreen : public platform::Screen {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;

    explicit TextScreen(const HostConsole& console) : console_(console) {}

    void SetTextColour(uint8_t colour) override { text_ = colour & 0x0Fu; }
    void SetBackground(uint8_t colour) override { background_ = colour & 0x0Fu; }
    void Put(const char* text, size_t count) override;

    const ScreenCell& Cell(int row, int column) const { return cells_[row * kColumns + column]; }
    // The characters of a row, trailing blanks removed.
    std::string RowText(int row) const;
    int CursorRow() const { return row_; }
    int CursorColumn() const { return column_; }
    uint8_t Attribute() const { return static_cast<uint8_t>((background_ << 4) | text_); }

private:
    void NewLine();
    void Show(const char* text, size_t count);

    HostConsole console_;
    std::array<ScreenCell, kColumns * kRows> cells_{};
    int row_ = 0;
    int column_ = 0;
    uint8_t text_ = 7;
    uint8_t background_ = 0;
};

} // namespace host
