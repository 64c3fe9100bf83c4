#include "app/PlaceOffset.h"

#include <cstring>

#include "firmware/LittleEndian.h"
#include "platform/Dos.h"

// Written out byte by byte so that the magic exists in the program only here.
uint8_t OwnPlaceOffset[PlaceOffsetRecord::Size] = {
    0x24, 0x4F, 0x46, 0x46, 0x53, 0x45, 0x54, 0x24,  // Magic
    0x00, 0x00, 0x00, 0x00,                          // ImageOffset
    0x54, 0x6F, 0x6C, 0x76, 0x65, 0x78, 0x50, 0x6B, 0x67, 0x00, 0x00, 0x00,  // Label "TolvexPkg"
};

uint32_t PlaceOffsetRecord::ImageOffset() const { return le::Get32(Bytes + 8); }

void PlaceOffsetRecord::SetImageOffset(uint32_t offset) { le::Put32(Bytes + 8, offset); }

PlaceOffsetRecord OwnPlaceOffsetRecord() {
    // Read through volatile so the record is always taken from the data.
    const volatile uint8_t* own = OwnPlaceOffset;
    PlaceOffsetRecord record;
    for (uint32_t i = 0; i < PlaceOffsetRecord::Size; ++i) record.Bytes[i] = own[i];
    return record;
}

bool IsPlaceOffsetMagic(const uint8_t* bytes) {
    const volatile uint8_t* own = OwnPlaceOffset;
    for (uint32_t i = 0; i < PlaceOffsetRecord::MagicSize; ++i) {
        if (bytes[i] != own[i]) return false;
    }
    return true;
}

bool FindPlaceOffset(platform::File& file, PlaceOffsetRecord& out) {
    if (!file.Seek(0, platform::SeekFrom::Start)) return false;
    for (;;) {
        int byte = file.GetByte();
        if (byte < 0) return false;
        if (byte != OwnPlaceOffset[0]) continue;
        int32_t next = file.Tell();
        if (next <= 0 || !file.Seek(next - 1, platform::SeekFrom::Start)) return false;
        uint8_t candidate[PlaceOffsetRecord::Size];
        if (file.Read(candidate, sizeof candidate) == sizeof candidate && IsPlaceOffsetMagic(candidate)) {
            std::memcpy(out.Bytes, candidate, sizeof candidate);
            return true;
        }
        if (!file.Seek(next, platform::SeekFrom::Start)) return false;
    }
}

bool FindPlaceOffsetInBuffer(const uint8_t* bytes, uint32_t length, PlaceOffsetRecord& out) {
    if (bytes == nullptr || length < PlaceOffsetRecord::Size) return false;
    for (uint32_t i = 0; i <= length - PlaceOffsetRecord::Size; ++i) {
        if (IsPlaceOffsetMagic(bytes + i)) {
            std::memcpy(out.Bytes, bytes + i, PlaceOffsetRecord::Size);
            return true;
        }
    }
    return false;
}
