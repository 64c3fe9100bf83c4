// Where a run stages and how big DOSROM gets, worked out as the tool does:
// the own package, or the first "/ROM:" value (any case) relative to the
// program's folder unless it names a drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/dos/StagingPlan.h"
#include "support/TestFolder.h"

namespace {

// The program file is 1000 bytes, new.rom 300 and D's IMG.ROM 10. These sizes feed the expected
// stagingBytes below.
TEST(StagingPlanTest, FollowsThePackageTheToolWillCopy) {
    TestFolder c("plan-c");
    TestFolder d("plan-d");
    std::filesystem::create_directories(c.Host("TOOLS"));
    std::ofstream(c.Host("TOOLS/TOLVEX.EXE")) << std::string(1000, 'x');
    std::ofstream(c.Host("TOOLS/new.rom")) << std::string(300, 'x');
    std::ofstream(d.Host("IMG.ROM")) << std::string(10, 'x');
    host::DosConfig config;
    config.drives = {{'C', c.Path().string()}, {'D', d.Path().string()}};
    config.programPath = "C:\\TOOLS\\TOLVEX.EXE";

    struct Case {
        std::vector<std::string> switches;
        bool named;
        char drive;
        std::string staging;
        std::optional<std::string> stagingHost;
        std::optional<uint64_t> bytes;
    };
    // /NR alone stages the program's own package: 1000 bytes in C:\TOOLS. "/rom:NEW.ROM" is
    // matched despite its case and found as new.rom beside the program, giving 300 + 56 = 356; the
    // later "/ROM:other" is ignored. D:\IMG.ROM stages at D's root with 10 + 56 = 66 bytes. A
    // missing file keeps the path but has no size. The unmapped drive E gives neither host path
    // nor size.
    const Case cases[] = {
        {{"/NR"}, false, 'C', "C:\\TOOLS\\DOSROM", (c.Path() / "TOOLS/DOSROM").string(), 1000},
        {{"/x", "/rom:NEW.ROM", "/ROM:other"},
         true,
         'C',
         "C:\\TOOLS\\DOSROM",
         (c.Path() / "TOOLS/DOSROM").string(),
         356},
        {{"/ROM:D:\\IMG.ROM"}, true, 'D', "D:\\DOSROM", (d.Path() / "DOSROM").string(), 66},
        {{"/ROM:MISSING.ROM"}, true, 'C', "C:\\TOOLS\\DOSROM", (c.Path() / "TOOLS/DOSROM").string(), std::nullopt},
        {{"/ROM:E:\\X.ROM"}, true, 'E', "E:\\DOSROM", std::nullopt, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.switches.back());
        host::StagingPlan plan = host::PlanStaging(config, k.switches);
        EXPECT_EQ(plan.namedImage, k.named);
        EXPECT_EQ(plan.packageDrive, k.drive);
        EXPECT_EQ(plan.stagingDos, k.staging);
        EXPECT_EQ(plan.stagingHost, k.stagingHost);
        EXPECT_EQ(plan.stagingBytes, k.bytes);
    }
}

} // namespace
