/*
 * Writes a flash request through the firmware's variable services on the simulated demo board and
 * checks both what the NVRAM store keeps and what is printed. Write creates the hardware access
 * and the variable services as program-wide objects before WriteFlashRequest uses them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PcFixture.h"
#include "app/FlashRequest.h"
#include "base/Create.h"
#include "firmware/VariableServices.h"
#include "hw/HardwareAccess.h"

namespace {

const host::Guid RequestGuid = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                                0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};

class FlashRequestPcTest : public PcFixture {
protected:
    bool Write(const std::vector<uint8_t>& data, bool silent) {
        TheHardware = Create<HardwareAccess>();
        TheVariables = Create<VariableServices>();
        return WriteFlashRequest(*TheVariables, data, silent);
    }
};

TEST_F(FlashRequestPcTest, FirmwareKeepsTheRequest) {
    Start(sim::DemoBoard());
    std::vector<uint8_t> data = BuildFlashRequest("C:\\TOOLS\\DOSROM", FlagALL | FlagX, 103529);
    ASSERT_TRUE(Write(data, false));
    // Success messages end in "\n\r", not "\r\n".
    EXPECT_EQ(rig->out.str(), "Set Varible Successfully !!\n\r");
    const sim::NvramVariable* variable = Variable(u"NoxELUtility", RequestGuid);
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->attributes, 7u);
    EXPECT_EQ(variable->data, data);
}

TEST_F(FlashRequestPcTest, SilentHidesOnlySuccess) {
    Start(sim::DemoBoard());
    ASSERT_TRUE(Write(BuildFlashRequest("\\DOSROM", 0, 24), true));
    EXPECT_EQ(rig->out.str(), "");

    sim::Board deaf = sim::DemoBoard();
    deaf.firmware.smi.handler = false; // nothing answers the SMI
    // TearDown is called by hand to release the first board and folder before Start builds the
    // deaf one.
    TearDown();
    Start(deaf);
    EXPECT_FALSE(Write(BuildFlashRequest("\\DOSROM", 0, 24), true));
    EXPECT_EQ(rig->out.str(), "Set Varible Fail !!\n\r");
    // The failed write leaves no variable behind.
    EXPECT_EQ(Variable(u"NoxELUtility", RequestGuid), nullptr);
}

} // namespace
