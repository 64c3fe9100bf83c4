#include "hw/HardwareAccess.h"
#include "text/String.h"

// A String pattern is its text over its declared length (bytes behind the
// terminator included, which the String keeps zero).
uint32_t HardwareAccess::FindInPhys(uint32_t start, uint32_t length, Step step, Occurrence occurrence,
                                    const String& pattern) {
    const int16_t patternLength = pattern.Length();
    if (patternLength < 0 || patternLength > MaxPatternLength) return NotFound;
    return FindInPhys(start, length, step, occurrence, pattern.Text(), static_cast<uint16_t>(patternLength));
}

uint32_t HardwareAccess::FindInPhys(uint32_t start, uint32_t length, Step step, const String& pattern) {
    return FindInPhys(start, length, step, Occurrence(0), pattern);
}

uint32_t HardwareAccess::FindInPhys(uint32_t start, uint32_t length, Occurrence occurrence, const String& pattern) {
    return FindInPhys(start, length, Step(1), occurrence, pattern);
}

uint32_t HardwareAccess::FindInPhys(uint32_t start, uint32_t length, const String& pattern) {
    return FindInPhys(start, length, Step(1), Occurrence(0), pattern);
}
