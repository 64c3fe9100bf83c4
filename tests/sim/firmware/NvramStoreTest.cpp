// The NVRAM store: its capacity, and its folder in the efivarfs layout, read
// and written both by the store and by Debian's efivar tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/firmware/NvramStore.h"
#include "sim/firmware/VariableStatus.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

const Guid kFlashGuid = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41, 0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};
const Guid kSetupGuid = {0x43, 0xD6, 0x87, 0xEC, 0xA4, 0xEB, 0xB5, 0x4B, 0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9};

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

fs::path FreshFolder(const std::string& name) {
    fs::path folder = fs::path(TOLVEX_BINARY_DIR) / "nvram-tests" / name;
    fs::remove_all(folder);
    return folder;
}

std::string Shell(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
    return output;
}

TEST(NvramStore, CapacityCountsNamesAndData) {
    // "AB" with terminator is 6 bytes of name.
    NvramStore store(6 + 10);
    EXPECT_EQ(store.Set(u"AB", kFlashGuid, 7, std::vector<uint8_t>(10)), variable_status::kSuccess);
    EXPECT_EQ(store.Set(u"C", kFlashGuid, 7, {1}), variable_status::kOutOfResources);
    // Replacing frees the old data first.
    EXPECT_EQ(store.Set(u"AB", kFlashGuid, 7, std::vector<uint8_t>(6)), variable_status::kSuccess);
    EXPECT_EQ(store.Set(u"C", kFlashGuid, 7, {1}), variable_status::kOutOfResources);   // 4 + 1 > 4
    EXPECT_EQ(store.Set(u"C", kFlashGuid, 7, {}), variable_status::kSuccess);
    EXPECT_EQ(store.Used(), 16u);
    EXPECT_EQ(store.Set(u"A/B", kFlashGuid, 7, {1}), variable_status::kInvalidParameter);
}

TEST(NvramStore, FolderRoundTrip) {
    fs::path folder = FreshFolder("round-trip");
    NvramStore store(4096);
    store.Set(u"NoxELUtility", kFlashGuid, 7, {2, 0, 0, 0x23});
    store.Set(u"Caf\u00E9", kSetupGuid, 3, {0xAA});
    store.Set(u"Volatile", kSetupGuid, 6, {1});
    ASSERT_EQ(store.SaveFolder(folder), std::nullopt);

    EXPECT_EQ(FileBytes(folder / "NoxELUtility-bbd1fc96-035d-41e6-a79c-7c5f9dac5108"),
              std::string("\x07\x00\x00\x00\x02\x00\x00\x23", 8));
    EXPECT_EQ(FileBytes(folder / "Caf\xC3\xA9-ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"),
              std::string("\x03\x00\x00\x00\xAA", 5));
    EXPECT_FALSE(fs::exists(folder / "Volatile-ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"));

    NvramStore loaded(4096);
    WriteFile(folder / "notes.txt", "not a variable");
    ASSERT_EQ(loaded.LoadFolder(folder), std::nullopt);
    ASSERT_EQ(loaded.Variables().size(), 2u);
    const NvramVariable* flash = loaded.Find(u"NoxELUtility", kFlashGuid);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->attributes, 7u);
    EXPECT_EQ(flash->data, (std::vector<uint8_t>{2, 0, 0, 0x23}));
    ASSERT_NE(loaded.Find(u"Caf\u00E9", kSetupGuid), nullptr);

    // A deleted variable's file goes; files that are no variables stay.
    loaded.Delete(u"Caf\u00E9", kSetupGuid);
    ASSERT_EQ(loaded.SaveFolder(folder), std::nullopt);
    EXPECT_FALSE(fs::exists(folder / "Caf\xC3\xA9-ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
}

TEST(NvramStore, LoadRefusesWhatItCannotHold) {
    fs::path folder = FreshFolder("refusals");
    NvramStore store(16);
    std::optional<std::string> error = store.LoadFolder(folder);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(folder.string()), std::string::npos) << *error;

    fs::create_directories(folder);
    WriteFile(folder / "Short-bbd1fc96-035d-41e6-a79c-7c5f9dac5108", "\x07\x00");
    error = store.LoadFolder(folder);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("Short-bbd1fc96"), std::string::npos) << *error;

    WriteFile(folder / "Short-bbd1fc96-035d-41e6-a79c-7c5f9dac5108", std::string(4 + 17, '\0'));
    error = store.LoadFolder(folder);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("capacity"), std::string::npos) << *error;
}

TEST(NvramStore, EfivarReadsAndWritesTheSameLayout) {
    if (std::system("command -v efivar > /dev/null 2>&1") != 0) GTEST_SKIP() << "efivar is not installed";
    fs::path folder = FreshFolder("efivar");
    NvramStore store(4096);
    store.Set(u"NoxELUtility", kFlashGuid, 7, {0x02, 0x3F, 0x80});
    ASSERT_EQ(store.SaveFolder(folder), std::nullopt);
    std::string env = "EFIVARFS_PATH='" + folder.string() + "/' ";

    std::string listing = Shell(env + "efivar -l");
    EXPECT_NE(listing.find("bbd1fc96-035d-41e6-a79c-7c5f9dac5108-NoxELUtility"), std::string::npos) << listing;
    std::string shown = Shell(env + "efivar -p -n bbd1fc96-035d-41e6-a79c-7c5f9dac5108-NoxELUtility");
    EXPECT_NE(shown.find("Name: \"NoxELUtility\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("Non-Volatile"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Runtime Service Access"), std::string::npos) << shown;
    EXPECT_NE(shown.find("00000000  02 3f 80"), std::string::npos) << shown;

    fs::path data = folder.parent_path() / "efivar-data.bin";
    WriteFile(data, "hello");
    Shell(env + "efivar -w -n ec87d643-eba4-4bb5-a1e5-3f3e36b20da9-EzUserSetupNVSync -t 7 -f '" + data.string() + "'");
    NvramStore loaded(4096);
    ASSERT_EQ(loaded.LoadFolder(folder), std::nullopt);
    const NvramVariable* written = loaded.Find(u"EzUserSetupNVSync", kSetupGuid);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->attributes, 7u);
    EXPECT_EQ(written->data, (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
}

} // namespace
} // namespace sim
