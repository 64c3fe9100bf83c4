#pragma once
// The user profile layout in which the index variable "EzUserSetupNVSync"
// lists the profile names (UCS-2, back to back after a 16-byte header) and
// each profile's data lives in a variable named after the profile. Every
// variable belongs to the setup GUID. Slot i is the i-th name of the list.
//
// The index is outside input: the record never looks at more than three
// names (there are three slots) and never reads or writes outside Image,
// whatever NameCount and the names hold. An index that could not be read
// is an empty list.
#include <cstdint>

#include "records/VariableRecord.h"
#include "text/WideString.h"

class SetupSyncRecord : public VariableRecord {
public:
    static constexpr const char* kIndexVariable = "EzUserSetupNVSync";
    static constexpr uint32_t kImageBytes = 2064;
    static constexpr uint32_t kIndexReadSize = 1024;
    static constexpr uint32_t kHeaderBytes = 16;
    static constexpr uint32_t kNameCountOffset = 0;
    static constexpr uint32_t kListSizeOffset = 8;
    // The list size written at a rebuild: the header, the names, 8 zero bytes.
    static constexpr uint32_t kListSizeBase = 24;

    // Reads the index; every slot starts present.
    SetupSyncRecord();

    bool ReadProfile(int16_t index, uint8_t* buffer, uint16_t& size) override;
    int16_t WriteProfile(int16_t index, const uint8_t* block, uint16_t dataSize) override;
    WideString ProfileName(int16_t index) override;
    // Rebuilds the list in Image with the slot's name replaced (a slot not
    // in the list adds nothing): NameCount becomes 3 and ListSize, and size,
    // the bytes to write. False, Image unchanged, when the names would not
    // fit Image.
    bool SetProfileName(int16_t index, const WideString& name, uint32_t& size) override;
    ~SetupSyncRecord() override = default;

    uint32_t NameCount() const;
    uint32_t ListSize() const;

    uint8_t Loaded = 0;
    uint8_t Image[kImageBytes] = {};
    WideString Names[kSlots];

private:
    // The names of the list that stand for slots: NameCount, at most 3.
    uint32_t ListedNames() const;
    // The offset in Image of name i of the list (may lie at or past the end
    // when the names before it fill Image).
    uint32_t NameOffset(uint32_t i) const;
    // The units room from an offset to the end of Image.
    static int16_t UnitsRoom(uint32_t offset);
};
