#pragma once
// The line ends of a text-mode file stream, translated as the DOS C library
// translates them, over the byte operations of a backend's file: reading
// drops a carriage return before a line feed, writing writes a line feed as
// carriage return and line feed.
#include <cstddef>
#include <cstdint>

namespace platform {

// Reads up to `count` translated bytes into `out` and gives how many it
// stored. `get()` gives the next byte of the file, or -1 at its end;
// `stepBack(byte)` moves back over `byte`, just read after a carriage
// return, so that it is read again (false when it cannot: the read stops).
template <class Get, class StepBack>
size_t ReadText(uint8_t* out, size_t count, Get get, StepBack stepBack) {
    size_t n = 0;
    while (n < count) {
        int c = get();
        if (c < 0) break;
        if (c == '\r') {
            const int next = get();
            if (next == '\n') {
                c = '\n';
            } else if (next >= 0 && !stepBack(next)) {
                break;
            }
        }
        out[n++] = static_cast<uint8_t>(c);
    }
    return n;
}

// Writes `count` bytes with line feeds translated and gives how many of
// them were written in full; `put(bytes, k)` writes k bytes, false when it
// cannot write them all.
template <class Put>
size_t WriteText(const uint8_t* in, size_t count, Put put) {
    static const uint8_t kLineEnd[2] = {'\r', '\n'};
    size_t n = 0;
    for (; n < count; ++n) {
        if (!(in[n] == '\n' ? put(kLineEnd, 2) : put(in + n, 1))) break;
    }
    return n;
}

} // namespace platform
