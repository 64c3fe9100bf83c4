// The bounds-checked record fields over the shared byte-order helpers:
// values land little-endian at their offset, and a field that runs past the
// record's end throws instead of touching memory beyond it.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "host/staged/ByteFields.h"

namespace {

TEST(ByteFieldsTest, FieldsAreLittleEndianAtTheirOffset) {
    std::vector<uint8_t> record(8, 0xEE);
    staged::PutU16(record, 1, 0x1234);
    staged::PutU32(record, 3, 0xA1B2C3D4);
    EXPECT_EQ(record, (std::vector<uint8_t>{0xEE, 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xEE}));
    EXPECT_EQ(staged::GetU16(record, 1), 0x1234);
    EXPECT_EQ(staged::GetU32(record, 3), 0xA1B2C3D4u);
    EXPECT_EQ(staged::Sum8(record, 1, 6), static_cast<uint8_t>(0x34 + 0x12 + 0xD4 + 0xC3 + 0xB2 + 0xA1));
    EXPECT_EQ(le::Get64(record.data()), 0xEEA1B2C3D41234EEull);
}

TEST(ByteFieldsTest, AFieldPastTheEndThrows) {
    std::vector<uint8_t> record(8, 0);
    const size_t huge = std::numeric_limits<size_t>::max();
    EXPECT_NO_THROW(staged::GetU32(record, 4));
    EXPECT_THROW(staged::GetU32(record, 5), std::out_of_range);
    EXPECT_THROW(staged::GetU16(record, 7), std::out_of_range);
    EXPECT_THROW(staged::PutU32(record, huge - 1, 1), std::out_of_range);
    EXPECT_THROW(staged::PutU16(record, 9, 1), std::out_of_range);
    EXPECT_THROW(staged::Sum8(record, 1, 8), std::out_of_range);
    EXPECT_EQ(record, std::vector<uint8_t>(8, 0));
}

} // namespace
