#pragma once
// The entry point to the user profiles: reads the profile layout version
// the firmware publishes in "NOX_USER_DEF_VER", creates the matching layout
// (UserDefaultProfiles for version 2, SetupSyncRecord for any other) and
// hands the profile operations on to it. With the variable service's
// AccessMode 1 no variable is read and there is no layout: every operation
// gives its fixed answer; so does a store made without a variable service.
#include <cstdint>

#include "text/String.h"
#include "text/WideString.h"

class VariableRecord;

class ProfileStore {
public:
    // The version that selects the user default layout.
    static constexpr uint16_t kUserDefaultVersion = 2;
    // The bytes the version read offers the variable service.
    static constexpr uint32_t kVersionReadSize = 2048;
    // AccessMode value under which no variable is touched.
    static constexpr uint16_t kNoAccessMode = 1;

    ProfileStore();
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // 0 when the variable could not be read or was not asked for.
    uint16_t ProfileVersion() const { return version_; }
    // The layout object, or null.
    VariableRecord* Store() const { return store_; }

    // False without a layout.
    bool Export(const String& name, int16_t index, uint8_t* buffer, uint32_t& size);
    // -1 without a layout.
    int16_t WriteProfile(int16_t index, const uint8_t* block, uint16_t dataSize);
    // "Empty" without a layout.
    WideString ProfileName(int16_t index);
    // True without a layout.
    bool IsSlotEmpty(int16_t index) const;

private:
    uint16_t version_ = 0;
    VariableRecord* store_ = nullptr;
};
