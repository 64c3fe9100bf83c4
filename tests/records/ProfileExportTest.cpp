/*
 * Tests how SetupSyncRecord::Export builds its 2128-byte block from the firmware information
 * texts, the profile's version, size and name, and up to 2048 data bytes. A checksum byte makes
 * the byte sum of the whole block zero. A refused export clears the block and leaves the size
 * untouched. The file also checks which slots UserDefaultProfiles treats as empty and how
 * VariableRecord::BlockChecksum is computed. ProfileTestPc supplies the simulated firmware and
 * NVRAM for each test.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "ProfileTestPc.h"
#include "records/SetupSyncRecord.h"
#include "records/UserDefaultProfiles.h"

namespace {

// Sums the bytes modulo 256, so a valid block sums to 0.
uint8_t Sum8(const std::vector<uint8_t>& bytes) {
    return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

Bytes Text(const std::string& text, size_t field) {
    Bytes bytes(text.begin(), text.end());
    bytes.resize(field, 0);
    return bytes;
}

// Builds the version variable (13h), the sync variable naming one profile "Fast", and that
// profile's data.
std::vector<sim::NvramVariable> OneProfile(const Bytes& data) {
    return {Variable("NOX_USER_DEF_VER", kSetupGuid, {0x13}),
            Variable("EzUserSetupNVSync", kSetupGuid, Joined({Le32(1), Le32(0), Le32(28), Le32(0), Ucs2("Fast")})),
            Variable("Fast", kSetupGuid, data)};
}

// The layout is: model at 0 (32 bytes), version text at 32 (8 bytes), date at 40 (16 bytes),
// version byte 13h at 56, checksum at 57, data size at 58-59 (300 is 2Ch 01h), name at 64 (16
// bytes), and data at 80 padded with zeros to 2048. The checksum is 0 minus the sum of the rest,
// so flipping any bit breaks the zero sum.
TEST(ProfileExport, BlockCarriesTheFirmwareTextsTheProfileAndAChecksum) {
    Bytes data(300);
    // The pattern i * 7 + 1 makes any misplaced data byte show up.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    ProfileTestPc pc(OneProfile(data));
    SetupSyncRecord* record = Create<SetupSyncRecord>();
    record->ReadVersion();
    std::vector<uint8_t> block(2128, 0xEE);
    uint32_t size = 0;
    ASSERT_TRUE(record->Export(String("Fast"), 0, block.data(), size));
    EXPECT_EQ(size, 2128u);

    Bytes expected =
        Joined({Text("DEMO-B450M", 32), Text("P1.05", 8), Text("2026/09/04", 16),
                Bytes{0x13, 0x00, 0x2C, 0x01, 0, 0, 0, 0}, Text("Fast", 16), data, Bytes(2048 - data.size(), 0)});
    uint8_t checksum = static_cast<uint8_t>(0 - Sum8(expected));
    expected[57] = checksum;
    EXPECT_EQ(block, expected);
    EXPECT_EQ(Sum8(block), 0);
    block[1000] ^= 0x01;
    EXPECT_NE(Sum8(block), 0);
    Destroy(record);
}

TEST(ProfileExport, FieldsAreCutToTheirRoomWithoutTerminator) {
    std::string model(32, 'M');
    ProfileTestPc pc(OneProfile({1}), model);
    SetupSyncRecord* record = Create<SetupSyncRecord>();
    std::vector<uint8_t> block(2128);
    uint32_t size = 0;
    ASSERT_TRUE(record->Export(String("ANameLongerThanSixteen"), 0, block.data(), size));
    // A 32-character model fills its field with no terminator, so the version text starts right at
    // byte 32, and the name is cut to its first 16 characters.
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 32), Bytes(32, 'M'));
    EXPECT_EQ(block[32], 'P');
    EXPECT_EQ(Bytes(block.begin() + 64, block.begin() + 80), Text("ANameLongerThanS", 16));
    EXPECT_EQ(block[80], 1);
    EXPECT_EQ(Sum8(block), 0);
    Destroy(record);
}

// The model field holds the model text as the firmware stores it, dots
// included, not the name the image check compares.
TEST(ProfileExport, ModelFieldKeepsTheTrailingDots) {
    ProfileTestPc pc(OneProfile({1}), "DEMO-B450M..");
    SetupSyncRecord* record = Create<SetupSyncRecord>();
    std::vector<uint8_t> block(2128);
    uint32_t size = 0;
    ASSERT_TRUE(record->Export(String("Fast"), 0, block.data(), size));
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 32), Text("DEMO-B450M..", 32));
    Destroy(record);
}

// Data larger than the 2048-byte room, or a slot with no profile, is refused. In that case all
// 2128 bytes must become zero and size must keep its preset 99. Exactly 2048 bytes fit, and the
// last one lands at byte 2127.
TEST(ProfileExport, RefusedExportLeavesAZeroBlock) {
    struct Case {
        const char* what;
        Bytes data;
        int16_t slot;
        bool exported;
    } cases[] = {
        {"the largest profile that fits", Bytes(2048, 0x61), 0, true},
        {"a profile longer than the block's data room", Bytes(2049, 0x61), 0, false},
        {"the most the read offers", Bytes(2128, 0x61), 0, false},
        {"a slot without profile", Bytes{1}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileTestPc pc(OneProfile(c.data));
        SetupSyncRecord* record = Create<SetupSyncRecord>();
        std::vector<uint8_t> block(2128, 0xEE);
        uint32_t size = 99;
        EXPECT_EQ(record->Export(String("Fast"), c.slot, block.data(), size), c.exported);
        if (c.exported) {
            EXPECT_EQ(size, 2128u);
            EXPECT_EQ(block[58] | block[59] << 8, 2048);
            EXPECT_EQ(block[2127], 0x61);
            EXPECT_EQ(Sum8(block), 0);
        } else {
            EXPECT_EQ(size, 99u);
            EXPECT_EQ(block, std::vector<uint8_t>(2128, 0));
        }
        Destroy(record);
    }
}

// Every Present flag is set, yet slots 3 and -1 still count as empty, so only slots 0 to 2 are
// looked up.
TEST(ProfileExport, EmptySlotTestIgnoresFlagsOutsideTheThreeSlots) {
    ProfileTestPc pc;
    UserDefaultProfiles* record = Create<UserDefaultProfiles>();
    for (uint16_t& present : record->Present) present = 1;
    EXPECT_FALSE(record->IsSlotEmpty(0));
    EXPECT_FALSE(record->IsSlotEmpty(2));
    EXPECT_TRUE(record->IsSlotEmpty(3));
    EXPECT_TRUE(record->IsSlotEmpty(-1));
    record->Present[1] = 0;
    EXPECT_TRUE(record->IsSlotEmpty(1));
    Destroy(record);
}

// The checksum is the two's complement of the byte sum: 01h + 02h + 03h = 06h gives FAh, including
// FAh gives 0, and no bytes gives 0.
TEST(ProfileExport, BlockChecksum) {
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0xFA};
    EXPECT_EQ(VariableRecord::BlockChecksum(bytes, 3), 0xFA);
    EXPECT_EQ(VariableRecord::BlockChecksum(bytes, 4), 0x00);
    EXPECT_EQ(VariableRecord::BlockChecksum(bytes, 0), 0x00);
}

} // namespace
