#pragma once
// Vendor GUIDs of firmware variables: 16 bytes in the firmware's byte order
// (first three fields little-endian), and their text form.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

using Guid = std::array<uint8_t, 16>;

// "bbd1fc96-035d-41e6-a79c-7c5f9dac5108": lower case, as efivarfs names files.
std::string GuidText(const Guid& guid);

// Reads the 36-character text form, in either case; nothing on any other text.
std::optional<Guid> ParseGuid(const std::string& text);

} // namespace host
