#pragma once
// Variable names are UCS-2; efivarfs file names and reports carry them as UTF-8.
#include <optional>
#include <string>

namespace host {

std::string Utf8FromUcs2(const std::u16string& text);
// Nothing when the text is not UTF-8 of characters U+0001 to U+FFFF outside the
// surrogate range.
std::optional<std::u16string> Ucs2FromUtf8(const std::string& text);
// 8-bit text widened unit by unit (byte 80h-FFh gives U+0080-U+00FF).
std::u16string Ucs2FromBytes(const std::string& text);

} // namespace host
