#pragma once
// The flash request: the firmware variable "NoxELUtility" that names the
// staging file, tells where the flash image starts in it and carries the
// option bits. Data: RequestFormat 2, Flags (u16), RequestSize (low 8 bits
// of the data length), ImageOffset (u32), Spare 0, then the staging path
// without its drive, upper-cased, as UCS-2 without a terminator.
#include <cstdint>
#include <vector>

#include "text/String.h"

struct RunOptions;
class VariableServices;

constexpr uint16_t FlagC = 0x0001;
constexpr uint16_t FlagX = 0x0002;
constexpr uint16_t FlagME = 0x0004;
constexpr uint16_t FlagALL = 0x0008;
constexpr uint16_t FlagGBE = 0x0010;
constexpr uint16_t FlagHOLE = 0x0020;
constexpr uint16_t FlagNOX = 0x8000;

constexpr const char* FlashRequestName = "NoxELUtility";
// BBD1FC96-035D-41E6-A79C-7C5F9DAC5108, first three fields little-endian.
extern const uint8_t FlashRequestGuid[16];
constexpr uint32_t FlashRequestAttributes = 7; // non-volatile, boot and run-time access
constexpr uint8_t RequestFormat = 2;
constexpr uint32_t FlashRequestHeaderSize = 9;

uint16_t FlashRequestFlags(const RunOptions& options);

// The variable's data, 9 + 2 x n bytes for a path of n characters once the
// drive is dropped.
std::vector<uint8_t> BuildFlashRequest(const String& stagingPath, uint16_t flags, uint32_t imageOffset);

// Writes the variable; prints "Set Varible Fail !!" (always) or, unless
// silent, "Set Varible Successfully !!". True when the firmware took it.
bool WriteFlashRequest(VariableServices& variables, const std::vector<uint8_t>& data, bool silent);
