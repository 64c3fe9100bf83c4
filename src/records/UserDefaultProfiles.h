#pragma once
// The user profile layout with three fixed slots, each kept in two
// variables of the user default GUID: "NOX_USER_DEF_NAME0i" holds the
// slot's name (UCS-2, written as 40 bytes) and "NOX_USER_DEF0i" its data.
// The names are read once, at construction.
#include <cstdint>

#include "records/VariableRecord.h"
#include "text/String.h"
#include "text/WideString.h"

class UserDefaultProfiles : public VariableRecord {
public:
    // The bytes a name read offers the variable service.
    static constexpr uint32_t kNameReadSize = 4069;
    // A name variable is written as exactly this many bytes: at most 20
    // units, then zero bytes.
    static constexpr uint32_t kNameVariableBytes = 40;

    // Reads the three names; a slot whose name cannot be read is empty.
    UserDefaultProfiles();

    bool ReadProfile(int16_t index, uint8_t* buffer, uint16_t& size) override;
    // Writes the name and data variables of the slot, or only the data of
    // the slot already bearing the name. Names is not changed.
    int16_t WriteProfile(int16_t index, const uint8_t* block, uint16_t dataSize) override;
    // Sets the slot's flag from its name as a side effect.
    WideString ProfileName(int16_t index) override;
    // This layout renames nothing: always false.
    bool SetProfileName(int16_t index, const WideString& name, uint32_t& size) override;
    ~UserDefaultProfiles() override = default;

    WideString Names[kSlots];
    String NameVars[kSlots];
    String DataVars[kSlots];
};
