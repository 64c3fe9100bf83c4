// What tolvex-linux run --skip-if-staged compares before it runs the tool
// (DOSROM and the flash request against what the tool would leave), the
// run's report with and without a change, the request as probe --json
// gives it, and the staging file's SHA-256.
#include <gtest/gtest.h>

#include <fstream>

#include "LinuxPcRig.h"
#include "linux/BoardAfterRestart.h"
#include "request/StagingFileDigest.h"
#include "support/StagingFileBytes.h"
#include "tolvex-linux/AlreadyStaged.h"
#include "tolvex-linux/RequestJson.h"
#include "tolvex-linux/RunReport.h"

namespace {

using namespace stagingbytes;

// The variable's file as efivarfs names it, name then GUID, under the fake root; the tests write
// it and `FindStagedState` reads it back through the board.
const char* const kRequestFile = "sys/firmware/efi/efivars/NoxELUtility-bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
// The image's place in `Package()`: the record carries this value as its offset, and the first
// `RequestData` cases use it so that their request points at the same place.
constexpr uint32_t kPackageImageOffset = 200;

// Creates the parent folders first, so a path such as TOOLS/DOSROM can be written into an empty
// drive folder; the file is replaced whole.
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A small board image, used both as TOOLS/NEW.ROM and as the tail of `Package()`, so the two
// staging forms carry the same image bytes.
Bytes DemoImage() { return Image(Block("DEMO-B450M", 1, 10, 1, 10)); }

// A packed program: 100 bytes of code, the tool's record pointing at the
// image at 200, then the image.
Bytes Package() {
    // Starting with exactly 200 filler bytes puts the appended image at offset 200, the value the
    // record names.
    Bytes bytes(kPackageImageOffset, 0x90);
    // 24 bytes: an 8-byte marker, the image offset as four little-endian bytes (200, 0, 0, 0),
    // then a zero-padded 12-byte name.
    const Bytes record{'$', 'O', 'F', 'F', 'S', 'E', 'T', '$', kPackageImageOffset, 0, 0, 0, 'T', 'o', 'l', 'v',
                       'e', 'x', 'P', 'k', 'g', 0,   0,   0};
    std::copy(record.begin(), record.end(), bytes.begin() + 100);
    const Bytes image = DemoImage();
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

// Changes only the last byte, so size still matches and just the byte-for-byte comparison can
// catch it.
Bytes Flipped(Bytes bytes) {
    bytes.back() ^= 1;
    return bytes;
}

// Drops one byte, so the comparison fails on size before any byte is read.
Bytes Shortened(Bytes bytes) {
    bytes.pop_back();
    return bytes;
}

// One row per case: the switches of the run, what is on disk and in the variable before it, and
// what `FindStagedState` must report for each side.
struct StagedCase {
    const char* name;
    std::vector<std::string> switches;
    std::optional<Bytes> dosrom;  // C:\TOOLS\DOSROM
    // Only the data: the test puts the four attribute bytes in front itself before writing the
    // file.
    std::optional<Bytes> request; // the variable's data (attributes 7)
    bool fileInPlace;
    bool requestInPlace;
    const char* file;
    const char* requestText;
};

// "flags from this run's switches" passes with the same 0x0002 request that "another run's
// switches" fails on, so /x is what puts that flag in the expected request; the /ROM case without
// /NR still matches the /NR request, so /NR leaves the request as it is.
TEST(AlreadyStagedTest, ComparesDosromAndTheRequestWithWhatTheToolWouldLeave) {
    const std::string path = "\\TOOLS\\DOSROM";
    const StagedCase cases[] = {
        {"nothing staged", {"/NR"}, std::nullopt, std::nullopt, false, false, "absent", "absent"},
        {"both in place",
         {"/NR"},
         Package(),
         RequestData(path, 0, kPackageImageOffset),
         true,
         true,
         "the package byte for byte",
         "the bytes this run would set"},
        {"last byte differs",
         {"/NR"},
         Flipped(Package()),
         RequestData(path, 0, kPackageImageOffset),
         false,
         true,
         "differs",
         "the bytes this run would set"},
        {"shorter file", {"/NR"}, Shortened(Package()), std::nullopt, false, false, "differs in size", "absent"},
        {"request of another run's switches",
         {"/NR"},
         Package(),
         RequestData(path, 0x0002, kPackageImageOffset),
         true,
         false,
         "the package byte for byte",
         "differs"},
        {"flags from this run's switches",
         {"/x", "/NR"},
         Package(),
         RequestData(path, 0x0002, kPackageImageOffset),
         true,
         true,
         "the package byte for byte",
         "the bytes this run would set"},
        {"request for another folder",
         {"/NR"},
         Package(),
         RequestData("\\ALT\\DOSROM", 0, kPackageImageOffset),
         true,
         false,
         "the package byte for byte",
         "differs"},
        {"named image in place",
         {"/ROM:NEW.ROM", "/NR"},
         StagingFile(DemoImage()),
         RequestData(path, 0, 24),
         true,
         true,
         "the named image in its record and trailer, byte for byte",
         "the bytes this run would set"},
        {"package where the named image belongs",
         {"/ROM:NEW.ROM"},
         Package(),
         RequestData(path, 0, 24),
         false,
         true,
         "differs in size",
         "the bytes this run would set"},
    };
    // Each case gets its own rig and drive, so no file or variable carries over from an earlier
    // row.
    for (const StagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Efivarfs as transport makes the board read the request from the fake efivars folder
        // written below.
        LinuxPcRig rig(sim::DemoBoard(), {true, true, false}, linuxpc::Transport::Efivarfs, false);
        linuxpc::BoardAfterRestart board(*rig.pc, rig.kernel, linuxpc::Transport::Efivarfs);
        // Every case has the package and NEW.ROM in place, so only DOSROM and the variable differ
        // from row to row.
        WriteBytes(rig.drive.Host("TOOLS/TOLVEX.EXE"), Package());
        WriteBytes(rig.drive.Host("TOOLS/NEW.ROM"), DemoImage());
        if (c.dosrom) WriteBytes(rig.drive.Host("TOOLS/DOSROM"), *c.dosrom);
        if (c.request) {
            // Efivarfs keeps the attributes as four little-endian bytes in front of the data; 7
            // here matches the attributes of the variable `Ran` reports as set.
            Bytes file{7, 0, 0, 0};
            file.insert(file.end(), c.request->begin(), c.request->end());
            WriteBytes(rig.fake.Path(kRequestFile), file);
        }
        host::DosConfig dos;
        dos.drives['C'] = rig.drive.Path().string();
        dos.programPath = "C:\\TOOLS\\TOLVEX.EXE";

        const tolvexlinux::StagedState state = tolvexlinux::FindStagedState(dos, c.switches, board);
        EXPECT_EQ(state.fileInPlace, c.fileInPlace);
        EXPECT_EQ(state.requestInPlace, c.requestInPlace);
        EXPECT_EQ(state.file, c.file);
        EXPECT_EQ(state.request, c.requestText);
        EXPECT_EQ(state.InPlace(), c.fileInPlace && c.requestInPlace);
        // The staging path is planned even when nothing is staged, so a report can name it in
        // every case.
        EXPECT_EQ(state.plan.stagingDos, "C:\\TOOLS\\DOSROM");
    }
}

// Without a package, or with one that lacks the $OFFSET$ record, no expected request can be built,
// and the result is empty rather than an error.
TEST(AlreadyStagedTest, NoRequestIsExpectedWithoutAReadablePackage) {
    TestFolder drive("no-package");
    host::DosConfig dos;
    dos.drives['C'] = drive.Path().string();
    dos.programPath = "C:\\TOOLS\\TOLVEX.EXE";
    EXPECT_TRUE(tolvexlinux::ExpectedFlashRequest(dos, {"/NR"}).empty());
    WriteBytes(drive.Host("TOOLS/TOLVEX.EXE"), Bytes(300, 0x90)); // no Place_Offset record
    EXPECT_TRUE(tolvexlinux::ExpectedFlashRequest(dos, {"/NR"}).empty());
}

// A finished run: `written` says whether the staging file was written, `variableSet` adds one set
// variable with attributes 7 and 35 bytes of data.
linuxpc::StagedRun Ran(bool written, bool variableSet) {
    linuxpc::StagedRun run;
    run.staging = linuxpc::StagingFile{"C:\\TOOLS\\DOSROM", "/mnt/c/TOOLS/DOSROM", 4352, written};
    if (variableSet) run.variablesSet.push_back({"NoxELUtility", "bbd1fc96-035d-41e6-a79c-7c5f9dac5108", 7, 35});
    return run;
}

// Only writing the staging file or setting a variable counts as a change; a refusal, a stop before
// the copy, or a copy left as it was do not, and with no staged state given, already_staged is
// null.
TEST(RunReportTest, ChangedWhenTheRunWroteTheStagingFileOrSetAVariable) {
    linuxpc::StagedRun refused;
    refused.refusal = "this PC runs on its battery";
    linuxpc::StagedRun noCopy;
    noCopy.outcome.status = 1;
    const struct {
        const char* name;
        linuxpc::StagedRun run;
        bool changed;
    } cases[] = {
        {"refused", refused, false},
        {"stopped before the copy", noCopy, false},
        {"copy written, set failed", Ran(true, false), true},
        {"copy and variable", Ran(true, true), true},
        {"variable only", Ran(false, true), true},
        {"staging file left as it was", Ran(false, false), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json report = nlohmann::json::parse(tolvexlinux::RunReportJson(c.run));
        EXPECT_EQ(report["changed"], c.changed);
        EXPECT_TRUE(report["already_staged"].is_null());
    }
}

// When the staging is found in place the run is skipped: the report ends as already_staged with
// status 0, no change, and a staging file that was not written.
TEST(RunReportTest, AlreadyStagedReportsNoChangeAndWhatWasFound) {
    tolvexlinux::StagedState state;
    state.plan.stagingDos = "C:\\TOOLS\\DOSROM";
    state.plan.stagingHost = "/mnt/c/TOOLS/DOSROM";
    state.plan.stagingBytes = 4352;
    state.fileInPlace = state.requestInPlace = true;
    state.file = "the package byte for byte";
    state.request = "the bytes this run would set";
    const nlohmann::json report = nlohmann::json::parse(tolvexlinux::AlreadyStagedReportJson(state));
    EXPECT_EQ(report["ended"], "already_staged");
    EXPECT_EQ(report["changed"], false);
    EXPECT_EQ(report["status"], 0);
    EXPECT_EQ(report["staging_file"],
              nlohmann::json::parse(R"({"dos_path": "C:\\TOOLS\\DOSROM", "host_path": "/mnt/c/TOOLS/DOSROM",
                                        "size": 4352, "written": false})"));
    EXPECT_EQ(report["already_staged"]["file_in_place"], true);
    EXPECT_EQ(report["already_staged"]["request"], "the bytes this run would set");

    // Passing the state to `RunReportJson` adds the same already_staged section to a report of a
    // run that did go ahead.
    const nlohmann::json ran = nlohmann::json::parse(tolvexlinux::RunReportJson(Ran(true, false), &state));
    EXPECT_EQ(ran["already_staged"]["file"], "the package byte for byte");
}

// Flags 6 names two flags; the image offset 0x12345 is 74565, seen as 45 23 01 in the hex; the 35
// bytes are a 9-byte head and the path as 13 little-endian UTF-16 units without a terminator.
TEST(RequestJsonTest, DecodesTheRequestFieldByField) {
    const nlohmann::json j = tolvexlinux::FlashRequestJson(RequestData("\\TOOLS\\DOSROM", 0x0006, 0x12345));
    EXPECT_EQ(j, nlohmann::json::parse(R"({"format": 2, "flags": 6, "flag_names": "FlagX FlagME", "request_size": 35,
        "image_offset": 74565, "path": "\\TOOLS\\DOSROM", "size": 35,
        "hex": "0206002345230100005c0054004f004f004c0053005c0044004f00530052004f004d00"})"));

    // Four bytes are too short to decode: the result keeps the hex and says it is undecodable,
    // with no decoded fields.
    const nlohmann::json shortData = tolvexlinux::FlashRequestJson({2, 0, 0, 9});
    EXPECT_TRUE(shortData.contains("undecodable"));
    EXPECT_FALSE(shortData.contains("path"));
    EXPECT_EQ(shortData["hex"], "02000009");
}

// The digests are the standard SHA-256 of "abc" and of no bytes; a missing file, a folder and a
// null path all give null instead of a size or hash.
TEST(StagingFileDigestTest, SizeAndSha256OfTheNamedFile) {
    TestFolder folder("digest");
    WriteBytes(folder.Host("abc"), Bytes{'a', 'b', 'c'});
    WriteBytes(folder.Host("empty"), Bytes{});
    const struct {
        std::string file;
        nlohmann::ordered_json size;
        nlohmann::ordered_json sha256;
    } cases[] = {
        {"abc", 3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"empty", 0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"missing", nullptr, nullptr},
        {"", nullptr, nullptr}, // the folder itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        nlohmann::ordered_json json;
        json["staging_file"] = folder.Host(c.file).string();
        request::AddStagingFileDigest(json);
        EXPECT_EQ(json["staging_file_size"], c.size);
        EXPECT_EQ(json["staging_file_sha256"], c.sha256);
    }
    nlohmann::ordered_json none;
    none["staging_file"] = nullptr;
    request::AddStagingFileDigest(none);
    EXPECT_TRUE(none["staging_file_sha256"].is_null());
}

} // namespace
