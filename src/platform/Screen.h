#pragma once
// Direct text output to the screen with a text and a background colour
// (the 16 PC text colours; 7 is light grey on black).
#include <cstddef>
#include <cstdint>

namespace platform {

class Screen {
public:
    virtual ~Screen() = default;
    virtual void SetTextColour(uint8_t colour) = 0;
    virtual void SetBackground(uint8_t colour) = 0;
    virtual void Put(const char* text, size_t count) = 0;
};

} // namespace platform
