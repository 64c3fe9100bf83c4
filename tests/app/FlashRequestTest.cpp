/*
 * Pins the byte layout that BuildFlashRequest produces: a 9-byte header, then the image path as
 * 16-bit little-endian characters with no terminator. Header and Widened rebuild these two parts
 * independently, so each case compares against bytes assembled by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FlashRequest.h"

namespace {

// Byte 0 is 2, then the flags little-endian, a one-byte total size, the image offset as 4
// little-endian bytes, and a zero byte.
std::vector<uint8_t> Header(uint16_t flags, uint8_t size, uint32_t offset) {
    return {2,
            static_cast<uint8_t>(flags),
            static_cast<uint8_t>(flags >> 8),
            size,
            static_cast<uint8_t>(offset),
            static_cast<uint8_t>(offset >> 8),
            static_cast<uint8_t>(offset >> 16),
            static_cast<uint8_t>(offset >> 24),
            0};
}

// Each character becomes a low byte followed by a zero high byte.
std::vector<uint8_t> Widened(const std::string& text) {
    std::vector<uint8_t> units;
    for (char c : text) {
        units.push_back(static_cast<uint8_t>(c));
        units.push_back(0);
    }
    return units;
}

std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FlashRequest, OwnPackageExample) {
    std::vector<uint8_t> data = BuildFlashRequest("C:\\TOOLS\\DOSROM", 0, 103529);
    ASSERT_EQ(data.size(), 35u);
    // 0x23 is the total of 35 bytes (9 + 2 × 13); 103529 is 0x00019469, stored as 69 94 01 00.
    std::vector<uint8_t> expected = {0x02, 0x00, 0x00, 0x23, 0x69, 0x94, 0x01, 0x00, 0x00};
    EXPECT_EQ(data, Joined(expected, Widened("\\TOOLS\\DOSROM")));
}

TEST(FlashRequest, NamedImageWithoutDriveExample) {
    std::vector<uint8_t> data = BuildFlashRequest("\\DOSROM", 0, 24);
    ASSERT_EQ(data.size(), 23u);
    EXPECT_EQ(data, Joined(Header(0, 0x17, 24), Widened("\\DOSROM")));
}

TEST(FlashRequest, PathIsUpperCasedAndLosesOnlyItsDrive) {
    std::vector<uint8_t> data = BuildFlashRequest("d:\\img\\sub:x\\dosrom", FlagALL | FlagX, 24);
    // FlagALL | FlagX gives 0x000A; the size is 9 + 2 × 17 = 43. The path is upper-cased and only
    // the leading "d:" is dropped, so the colon in SUB:X stays.
    EXPECT_EQ(data, Joined(Header(0x000A, 9 + 2 * 17, 24), Widened("\\IMG\\SUB:X\\DOSROM")));
}

TEST(FlashRequest, RequestSizeKeepsItsLowBitsButTheDataIsWhole) {
    std::string path = "C:\\" + std::string(123, 'A'); // 124 characters without the drive
    std::vector<uint8_t> data = BuildFlashRequest(path.c_str(), 0x803F, 24);
    // 9 + 2 × 124 = 257 bytes; the one-byte size keeps only the low 8 bits, 0x01. The path starts
    // at byte 9 and ends with the last 'A' and its zero high byte.
    ASSERT_EQ(data.size(), 257u);
    EXPECT_EQ(data[3], 0x01);
    EXPECT_EQ(data[1], 0x3F);
    EXPECT_EQ(data[2], 0x80);
    EXPECT_EQ(data[9], '\\');
    EXPECT_EQ(data[255], 'A');
    EXPECT_EQ(data[256], 0);
}

TEST(FlashRequest, VariableIdentity) {
    const uint8_t guid[16] = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                              0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};
    EXPECT_EQ(std::vector<uint8_t>(FlashRequestGuid, FlashRequestGuid + 16), std::vector<uint8_t>(guid, guid + 16));
    EXPECT_STREQ(FlashRequestName, "NoxELUtility");
    EXPECT_EQ(FlashRequestAttributes, 7u);
}

} // namespace
