#pragma once
// The flash request variable "NoxELUtility" as the firmware reads it after
// the restart: the 9-byte FlashRequest header and the staging path (UCS-2,
// no drive, upper case) that names the staging file on drive C:.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/Guid.h"

namespace staged {

constexpr const char* kRequestName = "NoxELUtility";
constexpr const char* kRequestGuidText = "bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
constexpr uint32_t kRequestAttributes = 7;
constexpr uint32_t kRequestHeaderSize = 9;
host::Guid RequestGuid();

constexpr uint16_t kFlagC = 0x0001;
constexpr uint16_t kFlagX = 0x0002;
constexpr uint16_t kFlagME = 0x0004;
constexpr uint16_t kFlagALL = 0x0008;
constexpr uint16_t kFlagGBE = 0x0010;
constexpr uint16_t kFlagHOLE = 0x0020;
constexpr uint16_t kFlagNOX = 0x8000;

struct FlashRequestData {
    uint8_t requestFormat = 0;
    uint16_t flags = 0;
    uint8_t requestSize = 0;
    uint32_t imageOffset = 0;
    std::string path; // the UCS-2 units narrowed, e.g. \TOOLS\DOSROM

    // FlagX or FlagALL: the tool was told to skip its image check.
    bool ImageCheckSkipped() const { return (flags & (kFlagX | kFlagALL)) != 0; }
};

// The request in `data`; none, with `why` set, when the data is shorter
// than the header, the path has an odd number of bytes, is empty, or holds
// a unit outside printable ASCII (no file name the tool writes has one).
std::optional<FlashRequestData> DecodeFlashRequest(const std::vector<uint8_t>& data, std::string& why);

} // namespace staged
