// Whole update cycles on the simulated PC, step by step as a user takes
// them: stage with the tool, ask status, boot the board (its firmware's
// update step), ask result, run again, cancel, damage the staging file.
#include <functional>

#include "e2e/ToolRunFixture.h"

namespace e2e {
namespace {

// One user action. When args is non-empty, tolvex-pc runs with them, must exit with status, and
// must print every text in says; act, if set, runs afterwards on the workspace.
struct Step {
    std::string what;              // shown when the step fails
    std::vector<std::string> args; // tolvex-pc's arguments; empty: `act` only
    int status = 0;
    std::vector<std::string> says;       // texts standard output must hold
    std::function<void(Workspace&)> act; // done instead of, or checked after, the command
};

// A named list of steps played in order on one workspace, so each step sees the drive and NVRAM
// state the earlier steps left.
struct Cycle {
    const char* name;
    std::vector<Step> steps;
};

// Host-side name of C:\TOOLS\DOSROM, the file the staged requests name, since folder c serves as
// drive C.
const char* const kStaging = "c/TOOLS/DOSROM";

// Appends the drive and NVRAM options after the command, so run, status, boot, result and cancel
// all work on the same folders c and nv.
std::vector<std::string> Board(std::vector<std::string> args) {
    for (const char* option : {"--drive", "C=c", "--nvram", "nv"}) args.push_back(option);
    return args;
}

// Runs a packed program under tolvex-pc. By default it must succeed and print the Success text,
// and program may point at the older package in C:\OLD.
Step Stage(std::vector<std::string> switches, int status = 0, std::string says = Success,
           std::string program = "C:\\TOOLS\\TOLVEX.EXE") {
    std::vector<std::string> args = Board({"run"});
    args.push_back("--");
    args.push_back(program);
    args.insert(args.end(), switches.begin(), switches.end());
    return Step{"run " + program, args, status, {says}, nullptr};
}

// A tolvex-pc subcommand; extra options such as --keep-file go after the shared drive and NVRAM
// ones.
Step Command(const std::string& command, int status, std::vector<std::string> says,
             std::vector<std::string> extra = {}) {
    std::vector<std::string> args = Board({command});
    args.insert(args.end(), extra.begin(), extra.end());
    return Step{command, args, status, std::move(says), nullptr};
}

// A step with no command, where only act runs.
Step Act(const std::string& what, std::function<void(Workspace&)> act) { return Step{what, {}, 0, {}, std::move(act)}; }

// Drops the last 100 bytes, which cuts off the package's trailer, so status and boot then report
// no PackageTrailer.
void Truncate(Workspace& ws) {
    Bytes file = ws.Read(kStaging);
    file.resize(file.size() - 100);
    ws.Write(kStaging, file);
}

// Flips the low bit of the fifth byte from the end, which lies inside the trailer, so the
// trailer's sum check fails.
void FlipTrailerByte(Workspace& ws) {
    Bytes file = ws.Read(kStaging);
    file[file.size() - 5] ^= 0x01;
    ws.Write(kStaging, file);
}

// Path also creates the parent folder, and removing a file that is already absent is not an error.
void RemoveStagingFile(Workspace& ws) { std::filesystem::remove(ws.Path(kStaging)); }
void StagingFileGone(Workspace& ws) { EXPECT_FALSE(ws.Exists(kStaging)); }
void StagingFileKept(Workspace& ws) { EXPECT_TRUE(ws.Exists(kStaging)); }

class UpdateCycleTest : public ToolRunTest {
protected:
    // Besides the base package, builds a package of the older 1.06 image in c/OLD. It also makes
    // two bare images in c/TOOLS for the /ROM: switch, one for another model and one at version
    // 0.90.
    void SetUp() override {
        ToolRunTest::SetUp(); // update.rom: DEMO-B450M 1.10, minimum 1.10, packed as C:\TOOLS\TOLVEX.EXE
        MakeImage("old.rom", "DEMO-B450M", "1.06");
        Pack("old.rom", "c/OLD/TOLVEX.EXE");
        MakeImage("c/TOOLS/OTHER.ROM", "OTHER-X570", "1.10");
        MakeImage("c/TOOLS/LOW.ROM", "DEMO-B450M", "0.90");
    }

    void Play(const Cycle& cycle) {
        // The scoped traces attach the cycle name, the step number and the step name to every
        // failure inside.
        SCOPED_TRACE(cycle.name);
        for (size_t i = 0; i < cycle.steps.size(); ++i) {
            const Step& step = cycle.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.what);
            if (!step.args.empty()) {
                ProcessResult result = ws.TolvexPc(step.args);
                EXPECT_EQ(result.status, step.status) << result.out << result.err;
                for (const std::string& text : step.says) {
                    // Each text need only occur somewhere in standard output, so other lines are
                    // not checked.
                    EXPECT_NE(result.out.find(text), std::string::npos) << "missing: " << text << "\n" << result.out;
                }
            }
            if (step.act) step.act(ws);
        }
    }
};

TEST_F(UpdateCycleTest, WholeCycles) {
    // The board starts on P1.05. In the first cycle the boot flashes P1.10, which raises the
    // running minimum to 1.10, so the 1.06 package is refused with status 1. Status and result
    // exit with 4 when nothing is pending or nothing has been applied yet.
    const std::vector<Cycle> cycles = {
        {"updated, then the same package again, then an older one",
         {Stage({"/NR"}),
          Command("status", 0,
                  {"Status: pending and whole", "image P1.10 (2026/01/01) is newer than the running P1.05"}),
          Command("result", 4, {"Result: not applied yet"}),
          Command("boot", 0,
                  {"flashed the image of", "The request was deleted.",
                   "Booted on DEMO-B450M P1.10 (2026/01/01), accepts images from 1.10."}),
          Command("result", 0, {"Result: updated: the firmware now runs P1.10 (2026/01/01), the staged version"}),
          Command("status", 4, {"Running firmware: DEMO-B450M P1.10", "Status: nothing pending"}),
          Stage({"/NR"}), // 1.10 meets the new minimum 1.10
          Stage({"/NR"}, 1, "The version of BIOS does not support this function!!", "C:\\OLD\\TOLVEX.EXE"),
          Command("boot", 0, {"Booted on DEMO-B450M P1.10"})}},
        {"cancelled",
         {Stage({"/NR"}), Command("cancel", 0, {"Withdrew the flash request for \\TOOLS\\DOSROM.", "Removed "}),
          Act("the staging file is gone", StagingFileGone), Command("status", 4, {"Status: nothing pending"}),
          Command("boot", 0, {"Booted on DEMO-B450M P1.05 (2026/09/04), accepts images from 1.00: no flash request."}),
          Command("result", 5, {"Result: nothing was staged"}),
          Command("cancel", 0, {"Nothing pending: no flash request to withdraw."})}},
        {"cancelled, the file kept",
         {Stage({"/NR"}), Command("cancel", 0, {"Withdrew the flash request", "Kept "}, {"--keep-file"}),
          Act("the staging file is there", StagingFileKept), Command("boot", 0, {"no flash request"}),
          Command("result", 1,
                  {"Result: not applied: the request is gone and the firmware still runs P1.05 "
                   "(2026/09/04), not the staged P1.10 (2026/01/01)"})}},
        {"truncated staging file",
         {Stage({"/NR"}), Act("truncate", Truncate),
          Command("status", 1, {"Status: pending but the staging file is damaged: no PackageTrailer at its end"}),
          Command("boot", 1,
                  {"refused: no PackageTrailer at its end", "The request was deleted.", "Booted on DEMO-B450M P1.05"}),
          Command("status", 4, {"nothing pending"}), Command("result", 1, {"Result: not applied"})}},
        {"a trailer byte flipped",
         {Stage({"/NR"}), Act("flip a trailer byte", FlipTrailerByte),
          Command("status", 1, {"the PackageTrailer's sum is wrong"}),
          Command("boot", 1, {"refused: the PackageTrailer's sum is wrong", "Booted on DEMO-B450M P1.05"})}},
        {"another model's image, staged with /X",
         {Stage({"/ROM:OTHER.ROM", "/X", "/NR"}),
          Command("status", 1,
                  {"no valid \"$CN1368$\" block for \"DEMO-B450M\" in the image (it is for \"OTHER-X570\")"}),
          Command("boot", 1, {"refused: no valid \"$CN1368$\" block for \"DEMO-B450M\"", "Booted on DEMO-B450M P1.05"}),
          Command("result", 1, {"holds no image for the running model"})}},
        {"an image below the minimum, staged with /ALL",
         {Stage({"/ROM:LOW.ROM", "/ALL", "/NR"}),
          Command("status", 0,
                  {"below the running minimum 1.00, allowed since the request says the image check was skipped",
                   "Status: pending and whole"}),
          Command("boot", 0, {"(flags FlagX FlagALL)", "Booted on DEMO-B450M P0.90"})}},
        {"the staging file removed behind the request's back",
         {Stage({"/NR"}), Act("remove", RemoveStagingFile),
          Command("status", 1,
                  {"Status: pending but the staging file \\TOOLS\\DOSROM is missing (not on any drive C:)"}),
          Command("boot", 1, {"refused: no file C:\\TOOLS\\DOSROM", "The request was deleted."})}},
    };
    for (const Cycle& cycle : cycles) {
        // Removing nv drops both the request and the board's flash file, so each cycle starts
        // again on the P1.05 firmware, as the later cycles' boot texts expect.
        std::filesystem::remove_all(ws.Path("nv"));
        // Clears a staging file an earlier cycle kept, for example after --keep-file.
        std::filesystem::remove(ws.Path(kStaging));
        Play(cycle);
    }
}

TEST_F(UpdateCycleTest, TheBootReportCarriesTheRequestsFlags) {
    // The /NOX and /ME switches give flags 0x8004, as checked below.
    ASSERT_EQ(Run({"/NR", "/NOX", "/ME"}).status, 0);
    // The board's boot step writes its own JSON report to boot.json.
    ProcessResult boot = ws.TolvexPc(Board({"boot", "--report", "boot.json"}));
    ASSERT_EQ(boot.status, 0) << boot.err;
    EXPECT_NE(boot.out.find("Flash request for \\TOOLS\\DOSROM (flags FlagME FlagNOX): flashed the image of "),
              std::string::npos)
        << boot.out;
    Bytes text = ws.Read("boot.json");
    nlohmann::json report = nlohmann::json::parse(text.begin(), text.end());
    EXPECT_EQ(report["outcome"], "updated");
    EXPECT_EQ(report["request"]["flags"], 0x8004);
    EXPECT_EQ(report["request"]["flag_names"], "FlagME FlagNOX");
    EXPECT_EQ(report["request"]["image_offset"], OwnImageOffset());
    EXPECT_EQ(report["firmware_before"]["version"], "P1.05");
    EXPECT_EQ(report["firmware_after"]["version"], "P1.10");
    EXPECT_EQ(report["request_deleted"], true);
    // The board's flash now holds the image; the NVRAM folder no request.
    EXPECT_EQ(ws.Read("nv/.tolvex-flash"), ws.Read("update.rom"));
    EXPECT_FALSE(HasFlashRequest());
}

TEST_F(UpdateCycleTest, StatusAsJson) {
    ASSERT_EQ(Run({"/NR"}).status, 0);
    ProcessResult status = ws.TolvexPc(Board({"status", "--json"}));
    ASSERT_EQ(status.status, 0) << status.err;
    // With --json, standard output must hold one JSON value and nothing else, since it is parsed
    // whole.
    nlohmann::json report = nlohmann::json::parse(status.out);
    EXPECT_EQ(report["verdict"], "pending_whole");
    EXPECT_EQ(report["request"]["path"], "\\TOOLS\\DOSROM");
    EXPECT_EQ(report["staging_file"], ws.Path(kStaging));
    // The staging file's size equals that of the packed program, which SetUp read into package.
    EXPECT_EQ(report["size"], package.size());
    EXPECT_EQ(report["image_block"]["version"], "P1.10");
    // An empty damage array means no fault was found in the staging file.
    EXPECT_EQ(report["damage"], nlohmann::json::array());
}

} // namespace
} // namespace e2e
