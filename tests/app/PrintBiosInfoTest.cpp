/*
 * Checks the BIOS info printout on a profile test PC with fixed firmware texts, once for each
 * value of the NOX_USER_DEF_VER setup variable. Without the variable the profile version shows as
 * 0x00; otherwise its single byte is shown as two upper-case hex digits.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/PrintBiosInfo.h"
#include "records/ProfileTestPc.h"

namespace {

TEST(PrintBiosInfo, FirmwareTextsAndProfileVersion) {
    struct Case {
        std::optional<Bytes> version;
        const char* shown;
    } cases[] = {{std::nullopt, "0x00"}, {Bytes{2}, "0x02"}, {Bytes{3}, "0x03"}, {Bytes{0xAB}, "0xAB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        std::vector<sim::NvramVariable> variables;
        if (c.version) variables.push_back(Variable("NOX_USER_DEF_VER", kSetupGuid, *c.version));
        // The model is given as "B450M-PRO.." and printed both times without its trailing dots.
        ProfileTestPc pc(variables, "B450M-PRO..");
        PrintBiosInfo();
        EXPECT_EQ(pc.out.str(), std::string("Model           : B450M-PRO\n"
                                            "BIOS Version    : P1.05\n"
                                            "BIOS Date       : 2026/09/04\n"
                                            "Profile Version : ") +
                                    c.shown +
                                    "\n"
                                    "Model           : B450M-PRO\n"
                                    "\n");
    }
}

} // namespace
