/*
 * Exercises the image checks, which scan for "$CN1368$" blocks and answer 0 when the matching
 * block is new enough, 1 when it is too old and 2 when no block matches. CheckImage reads a host
 * file through the DOS layer and judges the last block for the model against the caller's minimum.
 * The verbose form judges the first block found and prints what it compares. CheckImageInBuffer
 * scans memory and judges a block against the block's own minimum.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DosFixture.h"
#include "ImageBytes.h"
#include "app/ImageCheck.h"

namespace {

class ImageCheckTest : public DosFixture {
protected:
    // Writes the image to the host folder as C:\IMAGE.ROM and opens it through the DOS layer, the
    // same way the tool reads a package.
    int16_t Check(const std::vector<uint8_t>& image, uint16_t minMajor, uint16_t minMinor, const char* model,
                  bool verbose = false) {
        WriteHostFile("IMAGE.ROM", image);
        std::unique_ptr<platform::File> file = Open("C:\\IMAGE.ROM", "rb");
        EXPECT_TRUE(file);
        // -100 is outside the answers 0, 1 and 2, so a failed open cannot pass for a result.
        if (!file) return -100;
        return verbose ? CheckImageVerbose(*file, minMajor, minMinor, model)
                       : CheckImage(*file, minMajor, minMinor, model);
    }

    // Filler of the given size with each block copied in at its offset.
    static std::vector<uint8_t> WithBlocks(std::vector<std::pair<size_t, std::vector<uint8_t>>> blocks,
                                           size_t size = 4096) {
        std::vector<uint8_t> image = Filler(size);
        for (auto& [at, bytes] : blocks) Place(image, at, bytes);
        return image;
    }
};

TEST_F(ImageCheckTest, ModelAndVersionCases) {
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        int16_t expected;
    };
    std::vector<uint8_t> strayC = WithBlocks({{1000, InfoBlock("BOARD-X", 2, 14)}});
    Place(strayC, 990, "$C"); // the block begins 10 bytes after an unrelated "$C"
    // The "$$$" at 998–1000 runs right up to the block's own '$' at 1001, so a failed candidate
    // must not skip past it.
    std::vector<uint8_t> dollars = WithBlocks({{1001, InfoBlock("BOARD-X", 2, 14)}});
    Place(dollars, 998, "$$$");
    // Versions compare major first, then minor: against 2.14, 2.13 and 1.99 give 1, while 2.20 and
    // 3.00 give 0. Model names must match apart from letter case, so a trailing dot or a leading
    // blank means no match.
    const Case cases[] = {
        {"no block", Filler(4096), 2},
        {"same model", WithBlocks({{100, InfoBlock("BOARD-X", 2, 14)}}), 0},
        {"lower-case name", WithBlocks({{100, InfoBlock("board-x", 2, 14)}}), 0},
        {"trailing dot", WithBlocks({{100, InfoBlock("BOARD-X.", 2, 14)}}), 2},
        {"leading blank", WithBlocks({{100, InfoBlock(" BOARD-X", 2, 14)}}), 2},
        {"other model", WithBlocks({{100, InfoBlock("BOARD-Y", 9, 9)}}), 2},
        {"2.13", WithBlocks({{100, InfoBlock("BOARD-X", 2, 13)}}), 1},
        {"2.20", WithBlocks({{100, InfoBlock("BOARD-X", 2, 20)}}), 0},
        {"3.00", WithBlocks({{100, InfoBlock("BOARD-X", 3, 0)}}), 0},
        {"1.99", WithBlocks({{100, InfoBlock("BOARD-X", 1, 99)}}), 1},
        {"at offset 0 and at the very end",
         WithBlocks({{0, InfoBlock("BOARD-Y", 1, 0)}, {4096 - 64, InfoBlock("BOARD-X", 2, 14)}}), 0},
        {"after a stray $C", strayC, 0},
        {"after a run of $", dollars, 0},
        {"overlapping candidate", WithBlocks({{100, InfoBlock("$CN1368$", 1, 0)}, {110, InfoBlock("BOARD-X", 2, 14)}}),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Check(c.image, 2, 14, "BOARD-X"), c.expected);
    }
}

TEST_F(ImageCheckTest, LastBlockForThisModelDecides) {
    std::vector<uint8_t> image = WithBlocks({{100, InfoBlock("BOARD-X", 3, 0)}, {2000, InfoBlock("BOARD-X", 1, 0)}});
    // 3.0 comes first and 1.0 last; the last block, 1.0, is below 2.0 and gives 1, and the
    // reversed order gives 0.
    EXPECT_EQ(Check(image, 2, 0, "BOARD-X"), 1);
    std::vector<uint8_t> reverse = WithBlocks({{100, InfoBlock("BOARD-X", 1, 0)}, {2000, InfoBlock("BOARD-X", 3, 0)}});
    EXPECT_EQ(Check(reverse, 2, 0, "BOARD-X"), 0);
    // A block for another model after ours changes nothing.
    std::vector<uint8_t> mixed = WithBlocks({{100, InfoBlock("BOARD-X", 3, 0)}, {2000, InfoBlock("BOARD-Y", 1, 0)}});
    EXPECT_EQ(Check(mixed, 2, 0, "BOARD-X"), 0);
}

TEST_F(ImageCheckTest, SignatureInTheLastBytesIsNoBlock) {
    // "$C" as the file's last two bytes, and a signature whose block would
    // run past the end: the scan ends normally, and the incomplete
    // candidate is not judged, not even with the bytes of an earlier one.
    std::vector<uint8_t> image = WithBlocks({{100, InfoBlock("BOARD-Y", 1, 0)}});
    Place(image, 4096 - 2, "$C");
    EXPECT_EQ(Check(image, 2, 0, "BOARD-X"), 2);

    std::vector<uint8_t> cut = WithBlocks({{1000, InfoBlock("BOARD-X", 3, 0)}});
    std::vector<uint8_t> tooOld = InfoBlock("BOARD-X", 1, 0);
    cut.insert(cut.end(), tooOld.begin(), tooOld.begin() + 63); // the last byte is missing
    // If judged, the cut 1.0 block would give 1; it is dropped, so the whole 3.0 block decides and
    // the answer is 0.
    EXPECT_EQ(Check(cut, 2, 0, "BOARD-X"), 0);
}

TEST_F(ImageCheckTest, VerboseJudgesTheFirstBlockAndPrints) {
    std::vector<uint8_t> twoBlocks =
        WithBlocks({{100, InfoBlock("BOARD-X", 3, 0)}, {2000, InfoBlock("BOARD-X", 1, 0)}});
    // The first block, 3.0, is judged against the minimum 2.5 and gives 0; the later 1.0 block is
    // never looked at.
    EXPECT_EQ(Check(twoBlocks, 2, 5, "BOARD-X", true), 0);
    EXPECT_EQ(out.str(), "Program is finding ModelName...\n"
                         "CurrentModelName = BOARD-X\n"
                         "ROMModelName = BOARD-X\n"
                         "ProjectMajorVersion = 3, ProjectMinorVersion = 0\n"
                         "CurBIOSMinMajor = 2, CurBIOSMinMinor = 5\n");

    out.str("");
    std::vector<uint8_t> otherFirst =
        WithBlocks({{100, InfoBlock("BOARD-Y", 3, 0)}, {2000, InfoBlock("BOARD-X", 3, 0)}});
    // The first block is BOARD-Y, so the answer is 2 and only the search line prints, although a
    // BOARD-X block follows.
    EXPECT_EQ(Check(otherFirst, 2, 0, "BOARD-X", true), 2);
    EXPECT_EQ(out.str(), "Program is finding ModelName...\n");

    // Blanks around the name pass the first test, with the names printed as given.
    out.str("");
    // 1.9 is below 2.0, so the answer is 1.
    EXPECT_EQ(Check(WithBlocks({{100, InfoBlock(" board-x\t", 1, 9)}}), 2, 0, "BOARD-X ", true), 1);
    EXPECT_EQ(out.str(), "Program is finding ModelName...\n"
                         "CurrentModelName = BOARD-X \n"
                         "ROMModelName =  board-x\t\n"
                         "ProjectMajorVersion = 1, ProjectMinorVersion = 9\n"
                         "CurBIOSMinMajor = 2, CurBIOSMinMinor = 0\n");

    out.str("");
    // 300 bytes of filler hold no block, so the answer is 2.
    EXPECT_EQ(Check(Filler(300), 2, 0, "BOARD-X", true), 2);
}

// Unlike the file check, each part of the version is held against the
// block's own minimum on its own: either part below its minimum gives 1.
TEST(CheckImageInBuffer, JudgesAgainstTheBlocksOwnMinimum) {
    // A null buffer gives -1, set apart from the three answers.
    EXPECT_EQ(CheckImageInBuffer(nullptr, 100, "BOARD-X"), -1);
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        int16_t expected;
    };
    const Case cases[] = {
        {"at its minimum", InfoBlock("BOARD-X", 2, 14, 2, 14), 0},
        {"above in both parts", InfoBlock("BOARD-X", 3, 20, 2, 14), 0},
        {"below the minor", InfoBlock("BOARD-X", 2, 13, 2, 14), 1},
        {"below the major", InfoBlock("BOARD-X", 1, 99, 2, 14), 1},
        {"higher major, lower minor", InfoBlock("BOARD-X", 3, 0, 2, 14), 1},
        {"lower major, higher minor", InfoBlock("BOARD-X", 1, 20, 2, 14), 1},
        {"trimmed, any case", InfoBlock("  board-x ", 2, 14, 2, 14), 0},
        {"other model", InfoBlock("BOARD-Y", 2, 14, 2, 14), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> image = Filler(500);
        Place(image, 123, c.block);
        EXPECT_EQ(CheckImageInBuffer(image.data(), static_cast<uint32_t>(image.size()), "BOARD-X"), c.expected);
        // A block ending exactly at the buffer's end is judged; one byte
        // short, it no longer lies wholly inside.
        EXPECT_EQ(CheckImageInBuffer(image.data(), 123 + 64, "BOARD-X"), c.expected);
        EXPECT_EQ(CheckImageInBuffer(image.data(), 123 + 63, "BOARD-X"), 2);
    }
}

} // namespace
