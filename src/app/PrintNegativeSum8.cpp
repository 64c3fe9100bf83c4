/*
 * Computes the byte that makes a run sum to zero modulo 256: 10h and 20h give D0h.
 */
#include "app/PrintNegativeSum8.h"

uint8_t NegativeSum8(const uint8_t* bytes, int16_t count) {
    if (bytes == nullptr || count <= 0) return 0;
    uint8_t sum = 0;
    for (int16_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    return static_cast<uint8_t>(0 - sum);
}
