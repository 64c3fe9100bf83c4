#pragma once
// The image check: does an update image hold a "$CN1368$" block for this
// board model, and is its version at least the lowest one the running
// firmware accepts?
#include <cstdint>

#include "text/String.h"

namespace platform {
class File;
}

constexpr int16_t ImageAccepted = 0;
constexpr int16_t ImageTooOld = 1;     // a block for this model, version below the minimum
constexpr int16_t ImageOtherModel = 2; // no block for this model
constexpr int16_t ImageNoBuffer = -1;  // CheckImageInBuffer without a buffer

// Scans the whole file; when several blocks carry the model's name the
// last one decides. Moves the file position.
int16_t CheckImage(platform::File& file, uint16_t minMajor, uint16_t minMinor, const String& model);

// Judges only the first block in the file, printing what it compares on
// the console stream.
int16_t CheckImageVerbose(platform::File& file, uint16_t minMajor, uint16_t minMinor, const String& model);

// Judges the first block in memory that names the model (trimmed, ignoring
// case) against the minimum recorded in that same block: 1 when its major
// version is below its MinMajor or its minor version below its MinMinor,
// each compared on its own.
int16_t CheckImageInBuffer(const uint8_t* bytes, uint32_t length, const String& model);
