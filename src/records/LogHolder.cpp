/*
 * Log buffers come from new[] and are freed with delete[], so AllocateLog and FreeLog must be used
 * as a pair.
 */
#include "records/LogHolder.h"

#include <cstddef>
#include <new>

uint8_t* AllocateLog(int32_t length) {
    if (length <= 0) return nullptr;
    return new (std::nothrow) uint8_t[static_cast<std::size_t>(length)]();
}

void FreeLog(uint8_t* buffer) { delete[] buffer; }
