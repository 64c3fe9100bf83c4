#pragma once
// Text on the screen in colour through the video BIOS: each character is
// written with its attribute at the cursor (INT 10h function 09h), then
// once more as teletype output (function 0Eh), which moves the cursor,
// wraps and scrolls and keeps the attribute just written. Control
// characters go as teletype output only.
#include "platform/Screen.h"

namespace dos {

class DosScreen : public platform::Screen {
public:
    void SetTextColour(uint8_t colour) override { text_ = colour & 0x0F; }
    void SetBackground(uint8_t colour) override { background_ = colour & 0x0F; }
    void Put(const char* text, size_t count) override;

private:
    uint8_t text_ = 7;
    uint8_t background_ = 0;
};

} // namespace dos
