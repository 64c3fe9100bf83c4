// The two hex forms of messages and board files, as the callers relied on
// them before they shared one helper: padding is a minimum, never a cut.
#include <gtest/gtest.h>

#include "host/HexText.h"

namespace {

TEST(HexTextTest, MessageAndLiteralForms) {
    EXPECT_EQ(host::Hex(0), "0h");
    EXPECT_EQ(host::Hex(0xFEDC), "FEDCh");
    EXPECT_EQ(host::Hex(0x1F000, 8), "0001F000h");
    EXPECT_EQ(host::Hex(0xB2, 4), "00B2h");
    EXPECT_EQ(host::Hex(0x123456789ull, 8), "123456789h");
    EXPECT_EQ(host::Hex(0xFFFFFFFFFFFFFFFFull, 8), "FFFFFFFFFFFFFFFFh");
    EXPECT_EQ(host::HexLiteral(0), "0x0");
    EXPECT_EQ(host::HexLiteral(0xb2), "0xB2");
    EXPECT_EQ(host::HexLiteral(0x100000000ull), "0x100000000");
}

TEST(HexTextTest, BytesAsLowerCasePairs) {
    const uint8_t bytes[] = {0x00, 0x0F, 0xA0, 0xFF, 0x5C};
    EXPECT_EQ(host::HexBytes(bytes, sizeof bytes), "000fa0ff5c");
    EXPECT_EQ(host::HexBytes(bytes, 0), "");
}

} // namespace
