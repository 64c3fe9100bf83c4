/*
 * Tests how ProfileStore reads the version variable, offering 2048 bytes, and picks the
 * UserDefaultProfiles layout only for version 2, SetupSyncRecord otherwise. It then checks that
 * naming, slot tests, writes and exports are passed to the chosen layout. With AccessMode 1 the
 * store reaches no variable at all and answers with defaults. SetupSyncRecord::ReadVersion is
 * checked separately, since it offers only one byte. ProfileTestPc notes every variable call so
 * the tests can check names and sizes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProfileTestPc.h"
#include "records/ProfileStore.h"
#include "records/SetupSyncRecord.h"
#include "records/UserDefaultProfiles.h"

namespace {

// Maps a null narrowing to "<unset>" so the comparisons never read through a null pointer.
std::string Narrowed(WideString name) { return name.Narrow() != nullptr ? name.Narrow() : "<unset>"; }

enum class Layout { SetupSync, UserDefault, None };

// Maps the store's layout object to the enum, with None for no object or an unknown type.
Layout LayoutOf(const ProfileStore& store) {
    if (store.Store() == nullptr) return Layout::None;
    if (dynamic_cast<UserDefaultProfiles*>(store.Store()) != nullptr) return Layout::UserDefault;
    if (dynamic_cast<SetupSyncRecord*>(store.Store()) != nullptr) return Layout::SetupSync;
    return Layout::None;
}

// The version is read low byte first from at most two bytes: {2, 1} gives 0102h, which is not 2,
// so SetupSync is used. Longer data gives only its first two bytes. 2049 bytes exceed the 2048
// offered, so the read fails and the version falls back to 0.
TEST(ProfileStore, VersionChoosesTheLayout) {
    Bytes longer(100, 0xFF);
    longer[0] = 2;
    longer[1] = 0;
    Bytes full(2048, 0x7E);
    full[0] = 2;
    full[1] = 0;
    struct Case {
        const char* what;
        std::optional<Bytes> version;
        uint16_t expected;
        Layout layout;
    } cases[] = {
        {"absent", std::nullopt, 0, Layout::SetupSync},
        {"0", Bytes{0}, 0, Layout::SetupSync},
        {"1", Bytes{1}, 1, Layout::SetupSync},
        {"2", Bytes{2}, 2, Layout::UserDefault},
        {"3", Bytes{3}, 3, Layout::SetupSync},
        {"two bytes", Bytes{2, 0}, 2, Layout::UserDefault},
        {"two bytes, high one set", Bytes{2, 1}, 0x0102, Layout::SetupSync},
        // Longer than the version: the rest is not taken.
        {"100 bytes", longer, 2, Layout::UserDefault},
        {"the 2048 bytes offered", full, 2, Layout::UserDefault},
        {"more than offered", Bytes(2049, 2), 0, Layout::SetupSync},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<sim::NvramVariable> variables;
        if (c.version) variables.push_back(Variable("NOX_USER_DEF_VER", kSetupGuid, *c.version));
        ProfileTestPc pc(variables);
        ProfileStore* store = Create<ProfileStore>();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->ProfileVersion(), c.expected);
        EXPECT_EQ(LayoutOf(*store), c.layout);
        // The first call reaching the firmware must be the version get, offering 2048 bytes.
        ASSERT_FALSE(pc.calls.empty());
        EXPECT_EQ(pc.calls[0].name, "NOX_USER_DEF_VER");
        EXPECT_EQ(pc.calls[0].size, 2048u);
        Destroy(store);
    }
}

TEST(ProfileStore, HandsTheOperationsToTheLayout) {
    ProfileTestPc pc({Variable("NOX_USER_DEF_VER", kSetupGuid, {2}),
                      Variable("NOX_USER_DEF_NAME00", kUserDefaultGuid, Ucs2("Gaming")),
                      Variable("NOX_USER_DEF00", kUserDefaultGuid, {5, 6})});
    ProfileStore store;
    EXPECT_EQ(Narrowed(store.ProfileName(0)), "Gaming");
    EXPECT_FALSE(store.IsSlotEmpty(0));
    // Slot 1 has no name variable, so its name reads as "Empty".
    EXPECT_EQ(Narrowed(store.ProfileName(1)), "Empty");
    EXPECT_TRUE(store.IsSlotEmpty(1));

    Bytes block = WriteBlock("Gaming", {7, 8, 9});
    // Writing to slot 1 returns 10 and puts the three data bytes into NOX_USER_DEF00.
    EXPECT_EQ(store.WriteProfile(1, block.data(), 3), 10);
    EXPECT_EQ(pc.Data("NOX_USER_DEF00", kUserDefaultGuid), (Bytes{7, 8, 9}));

    std::vector<uint8_t> exported(2128);
    uint32_t size = 0;
    EXPECT_TRUE(store.Export(String("Gaming"), 0, exported.data(), size));
    EXPECT_EQ(size, 2128u);
    // Byte 80 of the exported block is the first data byte of the profile.
    EXPECT_EQ(exported[80], 7);
    EXPECT_FALSE(store.Export(String("None"), 1, exported.data(), size));
}

TEST(ProfileStore, AccessModeOneTouchesNoVariable) {
    ProfileTestPc pc({Variable("NOX_USER_DEF_VER", kSetupGuid, {2}),
                      Variable("NOX_USER_DEF_NAME00", kUserDefaultGuid, Ucs2("Gaming")),
                      Variable("NOX_USER_DEF00", kUserDefaultGuid, {5, 6})});
    // AccessMode is set on the global TheVariables before the store is built. As a result the
    // version is 0 with no layout, every operation returns its default, and the firmware sees no
    // call.
    TheVariables->AccessMode = 1;
    ProfileStore store;
    EXPECT_EQ(store.ProfileVersion(), 0);
    EXPECT_EQ(store.Store(), nullptr);
    EXPECT_EQ(Narrowed(store.ProfileName(0)), "Empty");
    EXPECT_TRUE(store.IsSlotEmpty(0));
    Bytes block = WriteBlock("Gaming", {1});
    EXPECT_EQ(store.WriteProfile(0, block.data(), 1), -1);
    std::vector<uint8_t> exported(2128);
    uint32_t size = 0;
    EXPECT_FALSE(store.Export(String("Gaming"), 0, exported.data(), size));
    EXPECT_TRUE(pc.calls.empty());
}

// ReadVersion offers one byte, so the 2-byte variable {2, 0} does not fit and yields 0. The preset
// 5555h shows that the field is overwritten even when the variable is absent.
TEST(ProfileStore, RecordReadsTheOneByteVersion) {
    struct Case {
        std::optional<Bytes> version;
        uint16_t expected;
    } cases[] = {{std::nullopt, 0}, {Bytes{3}, 3}, {Bytes{2, 0}, 0}};
    for (const Case& c : cases) {
        std::vector<sim::NvramVariable> variables;
        if (c.version) variables.push_back(Variable("NOX_USER_DEF_VER", kSetupGuid, *c.version));
        ProfileTestPc pc(variables);
        SetupSyncRecord* record = Create<SetupSyncRecord>();
        record->ProfileVersion = 0x5555;
        EXPECT_EQ(record->ReadVersion(), c.expected);
        EXPECT_EQ(record->ProfileVersion, c.expected);
        EXPECT_EQ(pc.calls.back().name, "NOX_USER_DEF_VER");
        EXPECT_EQ(pc.calls.back().size, 1u);
        Destroy(record);
    }
}

} // namespace
