#pragma once
// The formatting of vsnprintf for the conversions the program uses: d i u x
// X c s p %, the flags '-' and '0', a width and a precision (digits or '*'),
// and the length modifiers hh h l ll z. The result is cut to fit `size`
// and terminated; the count is that of the whole text.
#include <cstdarg>
#include <cstddef>

namespace dos {

int FormatText(char* buffer, size_t size, const char* format, va_list args);

} // namespace dos
