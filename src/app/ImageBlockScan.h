#pragma once
// The pieces the image checks share: walking a file for "$CN1368$"
// candidates, the two model name comparisons and the version rule.
#include <cstdint>

#include "firmware/FirmwareInfoBlock.h"
#include "text/String.h"

namespace platform {
class File;
}

// Finds the next candidate from the file's position: a "$C" pair, then the
// 64 bytes from the '$'. Leaves the position right after the '$', so that a
// block starting inside those 64 bytes is found next. Only candidates with
// all 64 bytes in the file and the full signature are given; false at the
// end of the file.
bool NextImageBlock(platform::File& file, uint8_t (&bytes)[FirmwareInfoBlock::kBytes]);

// The block's ModelName up to its first zero byte, at most 32 characters.
String BlockModelName(const FirmwareInfoBlock& block);

// Upper-cased block name equals the upper-cased model (at most 32
// characters of it); the block name is not trimmed.
bool IsSameModel(const FirmwareInfoBlock& block, const String& model);

// As IsSameModel, with blanks and tabs trimmed at both ends of both names.
bool IsSameModelTrimmed(const FirmwareInfoBlock& block, const String& model);

// 0 when major.minor is at least minMajor.minMinor, else 1.
int16_t VersionRule(uint16_t major, uint16_t minor, uint16_t minMajor, uint16_t minMinor);
