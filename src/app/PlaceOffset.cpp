#include "app/PlaceOffset.h"

#include <cstring>

#include "base/LittleEndian.h"
#include "platform/Dos.h"

// Written out byte by byte so that the magic exists in the program only here.
uint8_t OwnPlaceOffset[PlaceOffsetRecord::Size] = {
    0x24, 0x4F, 0x46, 0x46, 0x53, 0x45, 0x54, 0x24,                         // Magic
    0x00, 0x00, 0x00, 0x00,                                                 // ImageOffset
    0x54, 0x6F, 0x6C, 0x76, 0x65, 0x78, 0x50, 0x6B, 0x67, 0x00, 0x00, 0x00, // Label "TolvexPkg"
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
    // The bytes from the '$' under test on, read once each: a candidate
    // grows while it agrees with the magic, and after a miss the next '$'
    // already in it moves to the front. A file that ends before a record
    // is complete holds no later record either.
    const uint8_t first = OwnPlaceOffset[0];
    uint8_t candidate[PlaceOffsetRecord::Size];
    uint32_t held = 0;
    for (;;) {
        if (held == 0) {
            if (file.SkipTo(first) < 0) return false;
            candidate[held++] = first;
        }
        while (held < PlaceOffsetRecord::MagicSize && candidate[held - 1] == OwnPlaceOffset[held - 1]) {
            int byte = file.GetByte();
            if (byte < 0) return false;
            candidate[held++] = static_cast<uint8_t>(byte);
        }
        if (held == PlaceOffsetRecord::MagicSize && IsPlaceOffsetMagic(candidate)) {
            while (held < PlaceOffsetRecord::Size) {
                int byte = file.GetByte();
                if (byte < 0) return false;
                candidate[held++] = static_cast<uint8_t>(byte);
            }
            std::memcpy(out.Bytes, candidate, sizeof candidate);
            return true;
        }
        uint32_t next = 1;
        while (next < held && candidate[next] != first) ++next;
        held -= next;
        std::memmove(candidate, candidate + next, held);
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
