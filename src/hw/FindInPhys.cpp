#include <algorithm>
#include <cstring>

#include "hw/HardwareAccess.h"

namespace {
constexpr uint32_t WindowSize = 256;
}

// Candidates are start, start + step, ... in increasing order. Memory is
// read in windows of at most 256 bytes, each beginning at the first
// candidate not yet tested, so a pattern lying across two windows is found.
// The scan stops at the end of the range: a candidate is tested only when
// its pattern bytes lie wholly inside [start, start + length), and no byte
// beyond the range is read. An empty pattern matches at any candidate inside
// the range.
uint32_t HardwareAccess::FindInPhys(uint32_t start, uint32_t length, Step step, Occurrence occurrence,
                                    const void* pattern, uint16_t patternLength) {
    if (patternLength > MaxPatternLength) return NotFound;
    if (patternLength > 0 && pattern == nullptr) return NotFound;
    const uint64_t stride = step.value == 0 ? 1 : step.value;
    const uint32_t span = std::max<uint32_t>(patternLength, 1); // bytes a candidate needs in the range
    uint16_t remainingMatches = occurrence.value;
    const uint8_t* wanted = static_cast<const uint8_t*>(pattern);
    uint8_t window[WindowSize];

    uint64_t offset = 0; // of the first untested candidate from start
    while (offset + span <= length) {
        const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(WindowSize, length - offset));
        const uint32_t address = static_cast<uint32_t>(start + offset);
        ReadPhysBlock(address, window, size);
        // size >= span here, so at least the first candidate is tested.
        for (uint64_t k = 0; k * stride + span <= size; ++k) {
            const uint64_t at = k * stride;
            // The first byte decides most candidates without a full compare.
            if (patternLength == 0 ||
                (window[at] == wanted[0] && std::memcmp(window + at, wanted, patternLength) == 0)) {
                if (remainingMatches == 0) return static_cast<uint32_t>(address + at);
                --remainingMatches;
            }
            offset += stride;
        }
    }
    return NotFound;
}

uint32_t HardwareAccess::FindInPhys(uint32_t start, uint32_t length, Step step, Occurrence occurrence,
                                    const char* text) {
    if (text == nullptr) return NotFound;
    const size_t textLength = std::strlen(text);
    if (textLength > MaxPatternLength) return NotFound;
    return FindInPhys(start, length, step, occurrence, text, static_cast<uint16_t>(textLength));
}

uint32_t HardwareAccess::FindInPhys(uint32_t start, uint32_t length, Step step, const void* pattern,
                                    uint16_t patternLength) {
    return FindInPhys(start, length, step, Occurrence(0), pattern, patternLength);
}

uint32_t HardwareAccess::FindInPhys(uint32_t start, uint32_t length, Occurrence occurrence, const void* pattern,
                                    uint16_t patternLength) {
    return FindInPhys(start, length, Step(1), occurrence, pattern, patternLength);
}

uint32_t HardwareAccess::FindInPhys(uint32_t start, uint32_t length, Step step, const char* text) {
    return FindInPhys(start, length, step, Occurrence(0), text);
}

uint32_t HardwareAccess::FindInPhys(uint32_t start, uint32_t length, Occurrence occurrence, const char* text) {
    return FindInPhys(start, length, Step(1), occurrence, text);
}

uint32_t HardwareAccess::FindInPhys(uint32_t start, uint32_t length, const void* pattern, uint16_t patternLength) {
    return FindInPhys(start, length, Step(1), Occurrence(0), pattern, patternLength);
}

uint32_t HardwareAccess::FindInPhys(uint32_t start, uint32_t length, const char* text) {
    return FindInPhys(start, length, Step(1), Occurrence(0), text);
}
