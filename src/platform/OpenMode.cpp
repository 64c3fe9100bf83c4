/*
 * Parses a C library open mode into its kind, update and text flags; the string must start with r,
 * w or a.
 */
#include "platform/OpenMode.h"

namespace platform {

bool OpenMode::Parse(const char* mode) {
    if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
    kind = mode[0];
    update = false;
    text = true;
    // The suffix letters may come in any order, so "rb+" and "r+b" parse alike; 't' only confirms
    // the text default.
    for (const char* c = mode + 1; *c != '\0'; ++c) {
        if (*c == '+') {
            update = true;
        } else if (*c == 'b') {
            text = false;
        } else if (*c != 't') {
            return false;
        }
    }
    return true;
}

} // namespace platform
