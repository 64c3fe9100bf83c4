/*
 * Writes a hexadecimal dump of a byte run as aligned rows on the console stream.
 */
#include "app/PrintHexDump.h"

#include "base/Console.h"
#include "base/OutStream.h"
#include "text/String.h"

void HexDump(const uint8_t* bytes, int16_t count) {
    if (bytes == nullptr || count <= 0) return;
    OutStream& out = Console();
    // The offsets take as many digits as the last one needs.
    int16_t width = String::HexMin(static_cast<uint32_t>(count - 1), 1).TextLength();

    for (int16_t i = 0; i < width; ++i) out << ' ';
    out << " 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F   0123456789ABCDEF" << Endl;
    // The row arithmetic is 32-bit because 16 * row can pass the 16-bit range near the largest
    // count.
    for (int32_t row = 0; 16 * row < count; ++row) {
        int32_t start = 16 * row;
        out << String::HexMin(static_cast<uint32_t>(start), width).Text() << ' ';
        for (int32_t c = 0; c < 16; ++c) {
            if (start + c < count) {
                out << String::Hex8(bytes[start + c]).Text() << ' ';
            } else {
                // The last row's missing bytes are padded in both columns so that the character
                // column stays aligned.
                out << "   ";
            }
        }
        out << "  ";
        for (int32_t c = 0; c < 16; ++c) {
            if (start + c >= count) {
                out << ' ';
            } else {
                uint8_t b = bytes[start + c];
                out << (b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.');
            }
        }
        out << Endl;
    }
}
