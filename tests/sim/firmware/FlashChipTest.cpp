#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sim/firmware/FlashChip.h"
#include "support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The flash image is written through a temporary file of its own: a link
// planted where a fixed temporary name would be leads nowhere, and the file
// it points to keeps its bytes.
TEST(FlashChipTest, TheImageIsWrittenThroughItsOwnTemporaryFile) {
    TestFolder root("flash-chip");
    const fs::path nvram = root.Path() / "nvram";
    fs::create_directories(nvram);
    Write(root.Path() / "outside", "not the flash's");
    fs::create_symlink(root.Path() / "outside", nvram / (std::string(sim::kFlashFileName) + ".tmp"));
    Write(root.Path() / "package", "xxIMAGE-BYTESyy");

    EXPECT_EQ(sim::WriteFlash(nvram, (root.Path() / "package").string(), 2, 11), std::nullopt);

    EXPECT_EQ(Read(nvram / sim::kFlashFileName), "IMAGE-BYTES");
    EXPECT_EQ(Read(root.Path() / "outside"), "not the flash's");
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(nvram))
        files += entry.is_regular_file() && !entry.is_symlink() ? 1 : 0;
    EXPECT_EQ(files, 1u); // no temporary file left, the planted link aside
}

} // namespace
