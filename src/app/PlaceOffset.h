#pragma once
// The Place_Offset record: 24 packed bytes telling where the flash image
// starts in a file. Magic (8 bytes), ImageOffset (u32 at 8), Label (12
// bytes, carried along, never interpreted).
#include <cstdint>

namespace platform {
class File;
}

struct PlaceOffsetRecord {
    static constexpr uint32_t Size = 24;
    static constexpr uint32_t MagicSize = 8;

    uint8_t Bytes[Size] = {};

    uint32_t ImageOffset() const;
    void SetImageOffset(uint32_t offset);
};

// The tool's own record, in initialised data. In a packaged tool file its
// ImageOffset holds the file offset of the carried image (written by the
// packer, never by the tool). It must be the first record in the program
// file, so its magic appears nowhere else in the program: every search
// compares against this record's own Magic bytes.
extern uint8_t OwnPlaceOffset[PlaceOffsetRecord::Size];

// A copy of the tool's own record.
PlaceOffsetRecord OwnPlaceOffsetRecord();

// True when the 8 bytes at bytes are the record magic.
bool IsPlaceOffsetMagic(const uint8_t* bytes);

// Searches the whole file from its start, reading each byte once and
// skipping from '$' to '$'; on success the output holds the first record
// found. A '$' in the last 23 bytes starts no record.
bool FindPlaceOffset(platform::File& file, PlaceOffsetRecord& out);

// The same search over memory; a buffer shorter than 24 bytes holds none.
bool FindPlaceOffsetInBuffer(const uint8_t* bytes, uint32_t length, PlaceOffsetRecord& out);
