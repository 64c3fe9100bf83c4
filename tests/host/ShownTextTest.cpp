// The one escape rule for text from outside: control characters (C0, DEL,
// C1 in UTF-8) escaped, everything else as it is.
#include <gtest/gtest.h>

#include <string>

#include "host/ShownText.h"

namespace {

TEST(ShownText, ControlCharactersAreEscapedAndNothingElse) {
    struct Case {
        std::string text, escaped;
    } cases[] = {
        {std::string("a\nb\tc\0d", 7), "a\\nb\\tc\\0d"},
        {"\r\x01\x1B[31m\a\x7F", "\\x0D\\x01\\x1B[31m\\x07\\x7F"},
        {"\xC2\x85\xC2\x9B"
         "2J",
         "\\xC2\\x85\\xC2\\x9B2J"}, // C1 controls in UTF-8
        {"caf\xC3\xA9 \xC2\xA0 \\x41 \xFF",
         "caf\xC3\xA9 \xC2\xA0 \\x41 \xFF"}, // letters, NBSP, backslashes, stray bytes
        {"\xC2", "\xC2"},                    // a lead byte at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(host::EscapedText(c.text), c.escaped);
        EXPECT_EQ(host::MessageLine("tolvex-pc", c.text), "tolvex-pc: " + c.escaped + "\n");
    }
    EXPECT_EQ(host::ShownText(std::string(59, 'x') + "\xC2\x9B"
                                                     "yz"),
              std::string(59, 'x') + "\\xC2\\x9B...");
    const std::string layout = "a\r\n\t\b\x1B"
                               "b";
    EXPECT_EQ(host::TerminalText(layout.data(), layout.size()), "a\r\n\t\b\\x1Bb");
}

} // namespace
