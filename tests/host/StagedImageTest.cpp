// What the firmware and status check in a staging file before they trust
// it, case by case, against a running DEMO-B450M P1.05 that accepts images
// from 1.04.
#include <gtest/gtest.h>

#include <fstream>

#include "host/staged/StagedImage.h"
#include "host/staged/StagedPath.h"
#include "support/StagingFileBytes.h"
#include "support/TestFolder.h"

namespace {

using namespace stagingbytes;

// Every case checks against this block. Its name carries leading blanks and trailing dots, yet
// images named in either case without them match it, while an image whose name ends in a dot does
// not.
FirmwareInfoBlock Running() {
    Bytes bytes = Block("  DEMO-B450M..", 1, 5, 1, 4);
    return FirmwareInfoBlock::FromBytes(bytes.data());
}

// The folders are created first because a path may lie several levels down, as
// deep/a/b/c/d/e/DOSROM does.
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// flags and imageOffset go into the request. damage must appear at the very start of the first
// damage message.
struct Case {
    const char* name;
    Bytes file;
    uint16_t flags;
    uint32_t imageOffset;
    const char* damage; // the first damage named; "" when whole
};

// The whole file has the image at byte 24, and the last 32 bytes follow the image. Flipping a bit
// 5 bytes from the end therefore lands inside that trailing part, and cutting 100 bytes removes it
// altogether.
TEST(StagedImageTest, NamesWhatIsWrongWithTheFile) {
    const Bytes good = StagingFile(Image(Block("demo-b450m", 1, 10)));
    Bytes flipped = good;
    flipped[flipped.size() - 5] ^= 0x01;
    Bytes cut(good.begin(), good.end() - 100);
    Bytes otherRecord = good;
    // Setting byte 8 to 25 makes the Place_Offset record disagree, as the expected message shows:
    // the record says 25, the request 24.
    otherRecord[8] = 25;
    Bytes lastDecides = StagingFile(Image(Block("DEMO-B450M", 1, 10), 4096, 100));
    Bytes old = Block("DEMO-B450M", 1, 3);
    // An older P1.03 block is copied 2000 bytes into the image, which starts at 24. The case below
    // expects this block, not the P1.10 one, to be judged.
    std::copy(old.begin(), old.end(), lastDecides.begin() + 24 + 2000);

    // FlagX or FlagALL lets an image below the minimum 1.04 through. 40 bytes are fewer than the
    // 24-byte record plus the 32-byte trailer, 56 bytes.
    const std::vector<Case> cases = {
        {"whole", good, 0, 24, ""},
        {"truncated", cut, 0, 24, "no PackageTrailer at its end"},
        {"trailer byte flipped", flipped, 0, 24, "the PackageTrailer's sum is wrong"},
        {"request offset not the trailer's", good, 0, 30, "the request's ImageOffset 30 is not the trailer's 24"},
        {"request offset past the image", good, 0, 100000, "the request's ImageOffset 100000 lies outside"},
        {"record disagrees", otherRecord, 0, 24, "the request's ImageOffset 24 is not the Place_Offset record's 25"},
        {"another model", StagingFile(Image(Block("OTHER-X570", 1, 10))), 0, 24,
         "no valid \"$CN1368$\" block for \"DEMO-B450M\" in the image (it is for \"OTHER-X570\")"},
        {"a model with a trailing dot is another", StagingFile(Image(Block("DEMO-B450M.", 1, 10))), 0, 24,
         "no valid \"$CN1368$\" block"},
        {"below the minimum", StagingFile(Image(Block("DEMO-B450M", 1, 3))), 0, 24,
         "image version P1.03 is below the running firmware's minimum 1.04"},
        {"below the minimum with FlagX", StagingFile(Image(Block("DEMO-B450M", 1, 3))), staged::kFlagX, 24, ""},
        {"below the minimum with FlagALL", StagingFile(Image(Block("DEMO-B450M", 1, 3))), staged::kFlagALL, 24, ""},
        {"the last block for the model decides", lastDecides, 0, 24, "image version P1.03 is below"},
        {"shorter than record and trailer", Bytes(40, 0), 0, 24, "40 bytes, too short"},
    };
    TestFolder folder("staged");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same DOSROM, so it sees only its own bytes.
        WriteBytes(folder.Host("DOSROM"), c.file);
        staged::FlashRequestData request;
        request.flags = c.flags;
        request.imageOffset = c.imageOffset;
        request.path = "\\DOSROM";
        staged::StagedImage image = staged::CheckStagedImage(folder.Host("DOSROM").string(), request, Running());
        // Only the first damage entry is compared. A whole image must also yield its block.
        if (std::string(c.damage).empty()) {
            EXPECT_TRUE(image.Whole()) << (image.damage.empty() ? "" : image.damage.front());
            ASSERT_TRUE(image.block.has_value());
        } else {
            ASSERT_FALSE(image.Whole());
            EXPECT_EQ(image.damage.front().find(c.damage), 0u) << image.damage.front();
        }
    }
}

// Size 24 + 4096 + 32 = 4152 counts record, image and trailer. imageEnd 4120 is where the trailer
// begins.
TEST(StagedImageTest, ComparesTheImageWithTheRunningFirmware) {
    TestFolder folder("staged");
    WriteBytes(folder.Host("DOSROM"), StagingFile(Image(Block("DEMO-B450M", 1, 10))));
    staged::FlashRequestData request;
    request.imageOffset = 24;
    staged::StagedImage image = staged::CheckStagedImage(folder.Host("DOSROM").string(), request, Running());
    EXPECT_EQ(image.versionNote, "image P1.10 (2026/10/01) is newer than the running P1.05 (2026/10/01)");
    EXPECT_EQ(image.size, 24u + 4096 + 32);
    EXPECT_EQ(image.imageEnd, 24u + 4096);

    // With no running block, the only damage named is that nothing can be compared.
    image = staged::CheckStagedImage(folder.Host("DOSROM").string(), request, std::nullopt);
    ASSERT_EQ(image.damage.size(), 1u);
    EXPECT_EQ(image.damage.front(), "the running firmware shows no \"$CN1368$\" block to check the image against");

    // Read back without the request, as result does after the firmware deleted it.
    std::optional<FirmwareInfoBlock> staged = staged::StagedBlock(folder.Host("DOSROM").string(), "DEMO-B450M");
    ASSERT_TRUE(staged.has_value());
    EXPECT_EQ(staged->MinorVersion, 10);
    // The lookup is by model, so a model not in the image finds nothing.
    EXPECT_FALSE(staged::StagedBlock(folder.Host("DOSROM").string(), "OTHER").has_value());
}

// FindUnder matches each name in any case, so "\TOOLS\DOSROM" finds tools/DosRom. "\DOSROM" fails
// because the root holds no such file, and "\TOOLS" fails because it is a folder. The second
// DOSROM lies six folders down: depth 4 misses it and depth 6 finds it.
TEST(StagedImageTest, FindsTheStagingPathWhateverTheCaseOfItsNames) {
    TestFolder folder("staged");
    WriteBytes(folder.Host("tools/DosRom"), Bytes(8, 0));
    WriteBytes(folder.Host("deep/a/b/c/d/e/DOSROM"), Bytes(8, 0));
    EXPECT_EQ(staged::FindUnder(folder.Path().string(), "\\TOOLS\\DOSROM"), folder.Host("tools/DosRom").string());
    EXPECT_FALSE(staged::FindUnder(folder.Path().string(), "\\DOSROM").has_value());
    EXPECT_FALSE(staged::FindUnder(folder.Path().string(), "\\TOOLS").has_value()); // a folder, not a file
    // Four folders down at most.
    EXPECT_EQ(staged::FindStagingFiles(folder.Path().string(), 4),
              std::vector<std::string>{folder.Host("tools/DosRom").string()});
    EXPECT_EQ(staged::FindStagingFiles(folder.Path().string(), 6).size(), 2u);
}

} // namespace
