#pragma once
// A hexadecimal dump on the console stream: a column header, then one row
// of 16 bytes per line with the offset, the bytes in hexadecimal and the
// printable characters. A count of 0 or less prints nothing.
#include <cstdint>

void HexDump(const uint8_t* bytes, int16_t count);
