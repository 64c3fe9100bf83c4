#pragma once
// The mode of Dos::Open as the C library takes it: "rb", "w+", "r+b", "at".

namespace platform {

struct OpenMode {
    char kind = 'r';     // 'r', 'w' or 'a'
    bool update = false; // '+'
    bool text = true;    // no 'b'
    // False when the mode is not one of the C library's.
    bool Parse(const char* mode);
};

} // namespace platform
