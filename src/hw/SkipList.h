#pragma once
// Membership in the skip lists of the port-range and index-block operations.
#include <cstdint>

inline bool InSkipList(uint16_t value, uint16_t skipCount, const uint16_t* skipList) {
    if (skipList == nullptr) return false;
    for (uint16_t i = 0; i < skipCount; ++i)
        if (skipList[i] == value) return true;
    return false;
}
