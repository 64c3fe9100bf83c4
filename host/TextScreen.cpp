/*
 * Keeps an 80x25 grid of cells and a cursor. Put writes each byte at the cursor in the attribute
 * made from the current colours, NewLine scrolls once the cursor passes the last row, and Show
 * echoes the same bytes to a terminal inside ANSI colour codes.
 */
#include "host/TextScreen.h"

#include <cstdio>

#include "host/ShownText.h"

namespace host {

namespace {

// PC colour order (blue, green, cyan, red, ...) to ANSI order (red, green, yellow, blue, ...).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Sgr(uint8_t attribute) {
    int text = attribute & 0x0F;
    int background = (attribute >> 4) & 0x0F;
    char code[32];
    // Bit 3 picks the bright range: attribute 1Eh gives text 90 + 3 = 93 and background 40 + 4 =
    // 44.
    std::snprintf(code, sizeof code, "\x1b[0;%d;%dm", (text & 8 ? 90 : 30) + kAnsi[text & 7],
                  (background & 8 ? 100 : 40) + kAnsi[background & 7]);
    return code;
}

} // namespace

void TextScreen::NewLine() {
    column_ = 0;
    if (++row_ < kRows) return;
    row_ = kRows - 1;
    // Each row moves up one and the new bottom row is blanked in the current attribute.
    for (int i = 0; i < (kRows - 1) * kColumns; ++i) cells_[i] = cells_[i + kColumns];
    for (int i = (kRows - 1) * kColumns; i < kRows * kColumns; ++i) cells_[i] = ScreenCell{' ', Attribute()};
}

void TextScreen::Put(const char* text, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        char c = text[i];
        if (c == '\n') {
            NewLine();
        } else if (c == '\r') {
            column_ = 0;
        } else if (c == '\b') {
            if (column_ > 0) --column_;
        } else if (c == '\a') {
            // the bell makes no mark
        } else if (c == '\t') {
            // Spaces fill up to the next multiple of eight: from column 3, columns 3-7 are blanked
            // and the cursor lands on 8; from column 77 the line ends and a new one starts.
            do {
                cells_[row_ * kColumns + column_] = ScreenCell{' ', Attribute()};
                ++column_;
            } while (column_ % 8 != 0 && column_ < kColumns);
            if (column_ >= kColumns) NewLine();
        } else {
            cells_[row_ * kColumns + column_] = ScreenCell{c, Attribute()};
            // The line wraps straight after its 80th character, not when the next one arrives.
            if (++column_ >= kColumns) NewLine();
        }
    }
    if (console_.outIsTerminal) Show(text, count);
}

void TextScreen::Show(const char* text, size_t count) {
    std::string shown = Sgr(Attribute()) + TerminalText(text, count) + "\x1b[0m";
    console_.out->write(shown.data(), static_cast<std::streamsize>(shown.size()));
    console_.out->flush();
}

std::string TextScreen::RowText(int row) const {
    std::string text;
    for (int column = 0; column < kColumns; ++column) text += Cell(row, column).character;
    // A row of nothing but blanks gives an empty string.
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

} // namespace host
