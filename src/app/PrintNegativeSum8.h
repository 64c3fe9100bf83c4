#pragma once
// The 8-bit checksum byte of a run of bytes: (0 - their 8-bit sum) modulo
// 256, so that the bytes followed by it sum to 0. A count of 0 or less
// gives 0. Prints nothing.
#include <cstdint>

uint8_t NegativeSum8(const uint8_t* bytes, int16_t count);
