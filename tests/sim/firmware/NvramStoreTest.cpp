// The NVRAM store: its capacity, and its folder in the efivarfs layout, read
// and written both by the store and by Debian's efivar tool; each change
// reaches the folder before it is answered, and nothing else is touched.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "sim/firmware/NvramStore.h"
#include "sim/firmware/VariableStatus.h"
#include "support/SmallDisk.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

// Files for variables under this GUID end in -bbd1fc96-035d-41e6-a79c-7c5f9dac5108, as kFlashFile
// shows.
const host::Guid kFlashGuid = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                               0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};
// Files for variables under this GUID end in -ec87d643-eba4-4bb5-a1e5-3f3e36b20da9.
const host::Guid kSetupGuid = {0x43, 0xD6, 0x87, 0xEC, 0xA4, 0xEB, 0xB5, 0x4B,
                               0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9};

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// Removes the folder but does not create it; tests that need it create it themselves or bind to
// it, and one test relies on its absence.
fs::path FreshFolder(const std::string& name) {
    fs::path folder = fs::path(TOLVEX_BINARY_DIR) / "nvram-tests" / name;
    fs::remove_all(folder);
    return folder;
}

// Runs a command through the shell and gathers its standard output until end of file; stderr is
// not captured, and a failed popen gives an empty string.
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
    // The capacity of 16 is taken in full: 6 bytes for the name plus 10 data bytes.
    EXPECT_EQ(store.Set(u"AB", kFlashGuid, 7, std::vector<uint8_t>(10)), variable_status::kSuccess);
    // C needs 4 name bytes plus 1 data byte, with 0 left.
    EXPECT_EQ(store.Set(u"C", kFlashGuid, 7, {1}), variable_status::kOutOfResources);
    // Replacing frees the old data first.
    EXPECT_EQ(store.Set(u"AB", kFlashGuid, 7, std::vector<uint8_t>(6)), variable_status::kSuccess);
    EXPECT_EQ(store.Set(u"C", kFlashGuid, 7, {1}), variable_status::kOutOfResources); // 4 + 1 > 4
    // An empty C costs only its 4 name bytes, bringing the total from 12 to 16.
    EXPECT_EQ(store.Set(u"C", kFlashGuid, 7, {}), variable_status::kSuccess);
    EXPECT_EQ(store.Used(), 16u);
    // A '/' in the name is refused as an invalid parameter. This check comes before capacity,
    // since the store is full and would otherwise answer out of resources.
    EXPECT_EQ(store.Set(u"A/B", kFlashGuid, 7, {1}), variable_status::kInvalidParameter);
}

// The file name the store writes for NoxELUtility under kFlashGuid: the UTF-8 name, a hyphen, then
// the GUID as lowercase text.
const char* const kFlashFile = "NoxELUtility-bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
// The same variable with the GUID in uppercase; loading treats both spellings as one variable.
const char* const kFlashFileUpper = "NoxELUtility-BBD1FC96-035D-41E6-A79C-7C5F9DAC5108";

// Every file in the folder with its bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = FileBytes(entry.path());
    }
    return files;
}

// Moves the file's modification time back by the given seconds, which makes the other spelling the
// newer one.
void Age(const fs::path& file, int seconds) {
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(seconds));
}

TEST(NvramStore, BoundFolderHoldsEachChangeBeforeItReturns) {
    fs::path folder = FreshFolder("write-through");
    NvramStore store(4096);
    // Set before binding: BindFolder must write what the store already holds.
    store.Set(u"Caf\u00E9", kSetupGuid, 3, {0xAA});
    store.Set(u"Volatile", kSetupGuid, 6, {1});
    ASSERT_EQ(store.BindFolder(folder), std::nullopt);
    // Only Café is on disk, because attributes 6 lack bit 0, the non-volatile bit, so Volatile
    // stays in memory. A file holds the 4 attribute bytes little-endian, then the data, and its
    // name is UTF-8, with é written as C3 A9.
    EXPECT_EQ(FolderFiles(folder),
              (std::map<std::string, std::string>{
                  {"Caf\xC3\xA9-ec87d643-eba4-4bb5-a1e5-3f3e36b20da9", std::string("\x03\x00\x00\x00\xAA", 5)}}));

    // Each set is on disk when Set returns; no temporary file stays behind.
    ASSERT_EQ(store.Set(u"NoxELUtility", kFlashGuid, 7, {2, 0, 0, 0x23}), variable_status::kSuccess);
    EXPECT_EQ(FileBytes(folder / kFlashFile), std::string("\x07\x00\x00\x00\x02\x00\x00\x23", 8));
    ASSERT_EQ(store.Set(u"NoxELUtility", kFlashGuid, 7, {9}), variable_status::kSuccess);
    // Shrinking the data from 4 bytes to 1 leaves a 5-byte file; no byte of the longer value
    // remains.
    EXPECT_EQ(FileBytes(folder / kFlashFile), std::string("\x07\x00\x00\x00\x09", 5));
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_FALSE(NvramStore::IsTemporaryName(entry.path().filename().string())) << entry.path();
    }

    // Files that appeared meanwhile, and files that are no variables, are not
    // the store's: a delete removes only the variable's own file.
    WriteFile(folder / "Other-ec87d643-eba4-4bb5-a1e5-3f3e36b20da9", std::string("\x07\x00\x00\x00\x01", 5));
    WriteFile(folder / "notes.txt", "not a variable");
    ASSERT_EQ(store.Delete(u"Caf\u00E9", kSetupGuid), variable_status::kSuccess);
    // The three files left are NoxELUtility's, Other and notes.txt.
    EXPECT_EQ(FolderFiles(folder).size(), 3u);
    EXPECT_TRUE(fs::exists(folder / "Other-ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));

    // Another store loading the folder sees exactly what was answered.
    NvramStore loaded(4096);
    std::vector<std::string> skipped;
    // notes.txt has no GUID suffix, so it is not even reported as skipped, while Other, written by
    // hand, loads as a variable beside NoxELUtility.
    ASSERT_EQ(loaded.LoadFolder(folder, skipped), std::nullopt);
    EXPECT_TRUE(skipped.empty());
    ASSERT_EQ(loaded.Variables().size(), 2u);
    ASSERT_NE(loaded.Find(u"NoxELUtility", kFlashGuid), nullptr);
    EXPECT_EQ(loaded.Find(u"NoxELUtility", kFlashGuid)->data, std::vector<uint8_t>{9});
    EXPECT_EQ(loaded.Find(u"Caf\u00E9", kSetupGuid), nullptr);
}

// A link in the folder, of any kind, is neither read nor written through:
// loading skips it, and writing its variable replaces the link itself.
TEST(NvramStore, LinksInTheFolderAreNotFollowed) {
    fs::path folder = FreshFolder("links");
    fs::create_directories(folder);
    WriteFile(folder.parent_path() / "links-outside", std::string("\x07\x00\x00\x00\x01", 5));
    const std::pair<const char*, fs::path> targets[] = {{"to a file", folder.parent_path() / "links-outside"},
                                                        {"dangling", folder.parent_path() / "links-absent"},
                                                        {"to a device", "/dev/null"}};
    // Each kind replaces the previous link under the same name, and each gets a fresh store.
    for (const auto& [kind, target] : targets) {
        SCOPED_TRACE(kind);
        fs::remove(folder / kFlashFile);
        fs::create_symlink(target, folder / kFlashFile);
        NvramStore store(4096);
        std::vector<std::string> skipped;
        ASSERT_EQ(store.LoadFolder(folder, skipped), std::nullopt);
        EXPECT_TRUE(store.Variables().empty());
        ASSERT_EQ(skipped.size(), 1u);
        // The link is reported as skipped rather than loaded, even when it points at a valid
        // variable file.
        EXPECT_NE(skipped[0].find("not a regular file"), std::string::npos) << skipped[0];
        ASSERT_EQ(store.Set(u"NoxELUtility", kFlashGuid, 7, {9}), variable_status::kSuccess);
        // symlink_status looks at the entry itself, so this shows the link was replaced by a
        // regular file and not written through.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / kFlashFile)));
        EXPECT_EQ(FileBytes(folder / kFlashFile), std::string("\x07\x00\x00\x00\x09", 5));
        // The link's former target keeps its bytes, and a dangling link's target is not created.
        EXPECT_EQ(FileBytes(folder.parent_path() / "links-outside"), std::string("\x07\x00\x00\x00\x01", 5));
        EXPECT_FALSE(fs::exists(folder.parent_path() / "links-absent"));
    }
}

TEST(NvramStore, VolatileFilesStayUntilTheirVariableIsWritten) {
    fs::path folder = FreshFolder("volatile");
    fs::create_directories(folder);
    // Attributes 6 make this a volatile variable, yet loading still takes it in.
    WriteFile(folder / "Boot-ec87d643-eba4-4bb5-a1e5-3f3e36b20da9", std::string("\x06\x00\x00\x00\x01", 5));
    NvramStore store(4096);
    std::vector<std::string> skipped;
    ASSERT_EQ(store.LoadFolder(folder, skipped), std::nullopt);
    ASSERT_NE(store.Find(u"Boot", kSetupGuid), nullptr);
    ASSERT_EQ(store.Set(u"NoxELUtility", kFlashGuid, 7, {1}), variable_status::kSuccess);
    // Writing another variable leaves this volatile file in place.
    EXPECT_TRUE(fs::exists(folder / "Boot-ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"));
    // Made volatile, a non-volatile variable leaves the flash.
    ASSERT_EQ(store.Set(u"NoxELUtility", kFlashGuid, 6, {1}), variable_status::kSuccess);
    EXPECT_FALSE(fs::exists(folder / kFlashFile));
}

TEST(NvramStore, GuidSpellingsAreOneVariableAndTheNewerFileWins) {
    // Runs once with each spelling as the newer file.
    for (bool upperIsNewer : {true, false}) {
        SCOPED_TRACE(upperIsNewer);
        fs::path folder = FreshFolder("spellings");
        fs::create_directories(folder);
        WriteFile(folder / kFlashFile, std::string("\x07\x00\x00\x00"
                                                   "lower",
                                                   9));
        WriteFile(folder / kFlashFileUpper, std::string("\x07\x00\x00\x00"
                                                        "upper",
                                                        9));
        // Ages the other file by a minute so that the one meant to win is newer.
        Age(folder / (upperIsNewer ? kFlashFile : kFlashFileUpper), 60);

        NvramStore store(4096);
        std::vector<std::string> skipped;
        ASSERT_EQ(store.LoadFolder(folder, skipped), std::nullopt);
        // The two spellings merge into one variable that carries the newer file's data.
        ASSERT_EQ(store.Variables().size(), 1u);
        std::string newer = upperIsNewer ? "upper" : "lower";
        EXPECT_EQ(store.Variables()[0].data, std::vector<uint8_t>(newer.begin(), newer.end()));
        // Nothing is removed before the variable is written ...
        ASSERT_EQ(store.Set(u"Other", kSetupGuid, 7, {1}), variable_status::kSuccess);
        EXPECT_TRUE(fs::exists(folder / kFlashFileUpper));
        // ... then one file holds it, under its own name.
        ASSERT_EQ(store.Set(u"NoxELUtility", kFlashGuid, 7, {'n', 'e', 'w'}), variable_status::kSuccess);
        // Writing this variable removes the uppercase spelling and leaves one file under the
        // lowercase name.
        EXPECT_FALSE(fs::exists(folder / kFlashFileUpper));
        EXPECT_EQ(FileBytes(folder / kFlashFile), std::string("\x07\x00\x00\x00"
                                                              "new",
                                                              7));
    }
    // A delete removes every spelling.
    fs::path folder = FreshFolder("spellings-delete");
    fs::create_directories(folder);
    WriteFile(folder / kFlashFile, std::string("\x07\x00\x00\x00\x01", 5));
    WriteFile(folder / kFlashFileUpper, std::string("\x07\x00\x00\x00\x02", 5));
    NvramStore store(4096);
    std::vector<std::string> skipped;
    ASSERT_EQ(store.LoadFolder(folder, skipped), std::nullopt);
    ASSERT_EQ(store.Delete(u"NoxELUtility", kFlashGuid), variable_status::kSuccess);
    // Both spellings are gone, and nothing else was in the folder.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(NvramStore, LoadSkipsWhatItCannotHoldAndKeepsTheRest) {
    fs::path folder = FreshFolder("skips");
    NvramStore store(16);
    std::vector<std::string> skipped;
    // The folder was removed and not created, so loading fails with an error that names its path.
    std::optional<std::string> error = store.LoadFolder(folder, skipped);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(folder.string()), std::string::npos) << *error;

    fs::create_directories(folder);
    const std::string good = "Good-bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
    struct Case {
        std::string file;
        std::string bytes;
        std::string why; // empty: not a variable file at all
    };
    // With a capacity of 16, Big's 17 data bytes alone exceed it, and Short and Empty lack the 4
    // attribute bytes. The last two names hold bytes that are not shortest-form UTF-8, and they
    // are passed over without a message.
    const Case cases[] = {
        {"Short-bbd1fc96-035d-41e6-a79c-7c5f9dac5108", std::string("\x07\x00", 2),
         "shorter than its 4 attribute bytes"},
        {"Empty-bbd1fc96-035d-41e6-a79c-7c5f9dac5108", "", "shorter than its 4 attribute bytes"},
        {"Big-bbd1fc96-035d-41e6-a79c-7c5f9dac5108", std::string(4 + 17, '\0'), "larger than the NVRAM capacity"},
        {"A\xC1\xA9-bbd1fc96-035d-41e6-a79c-7c5f9dac5108", std::string("\x07\x00\x00\x00\x01", 5), ""},
        {"A\xE0\x80\xA9-bbd1fc96-035d-41e6-a79c-7c5f9dac5108", std::string("\x07\x00\x00\x00\x01", 5), ""},
    };
    for (const Case& c : cases) WriteFile(folder / c.file, c.bytes);
    // A directory with a variable's name is reported as not a regular file.
    fs::create_directories(folder / "Dir-bbd1fc96-035d-41e6-a79c-7c5f9dac5108");
    WriteFile(folder / good, std::string("\x07\x00\x00\x00\x01", 5));

    ASSERT_EQ(store.LoadFolder(folder, skipped), std::nullopt);
    // Only Good loads: its name's 10 bytes with the terminator plus 1 data byte fit in 16.
    ASSERT_EQ(store.Variables().size(), 1u);
    EXPECT_EQ(store.Variables()[0].name, u"Good");
    std::string all;
    for (const std::string& line : skipped) all += line + "\n";
    // Four reports, for Short, Empty, Big and Dir; the two bad names give none.
    EXPECT_EQ(skipped.size(), 4u) << all;
    for (const Case& c : cases) {
        if (c.why.empty()) {
            // Names that are not UTF-8 in its shortest form name no variable.
            EXPECT_EQ(all.find(c.file), std::string::npos) << all;
        } else {
            EXPECT_NE(all.find(c.file + ": " + c.why), std::string::npos) << all;
        }
    }
    EXPECT_NE(all.find("Dir-bbd1fc96-035d-41e6-a79c-7c5f9dac5108: not a regular file"), std::string::npos) << all;

    // Writing the store leaves the skipped files as they were.
    ASSERT_EQ(store.Set(u"Good", kFlashGuid, 7, {2}), variable_status::kSuccess);
    for (const Case& c : cases) EXPECT_EQ(FileBytes(folder / c.file), c.bytes) << c.file;
}

TEST(NvramStore, AChangeTheFolderRefusesIsAnsweredWithAnErrorAndNotMade) {
    fs::path folder = FreshFolder("refused");
    NvramStore store(4096);
    // The folder does not exist yet, and binding still succeeds; the files written later show it
    // is there.
    ASSERT_EQ(store.BindFolder(folder), std::nullopt);
    ASSERT_EQ(store.Set(u"Kept", kFlashGuid, 7, {1}), variable_status::kSuccess);
    // A name longer than a file name may be, holding a line end: the
    // error is still one line.
    std::u16string longName = u"Line\n" + std::u16string(300, u'N');
    // The write fails, so the store answers device error and keeps nothing under that name.
    EXPECT_EQ(store.Set(longName, kFlashGuid, 7, {1}), variable_status::kDeviceError);
    EXPECT_EQ(store.Find(longName, kFlashGuid), nullptr);
    ASSERT_EQ(store.WriteErrors().size(), 1u);
    // The message carries the system's reason and the name with its line end escaped as \n, so the
    // error stays on one line.
    EXPECT_NE(store.WriteErrors()[0].find("File name too long"), std::string::npos) << store.WriteErrors()[0];
    EXPECT_NE(store.WriteErrors()[0].find("Line\\nNNN"), std::string::npos) << store.WriteErrors()[0];
    EXPECT_EQ(store.WriteErrors()[0].find('\n'), std::string::npos) << store.WriteErrors()[0];
    // The folder still holds only Kept, unchanged.
    EXPECT_EQ(FolderFiles(folder).size(), 1u);
    EXPECT_EQ(FileBytes(folder / "Kept-bbd1fc96-035d-41e6-a79c-7c5f9dac5108"), std::string("\x07\x00\x00\x00\x01", 5));
}

TEST(NvramStore, AFullDiskAnswersOutOfResourcesAndKeepsTheOldFile) {
    // A 16 KiB disk; when it cannot be mounted, the test is skipped with the reason.
    SmallDisk disk(FreshFolder("full-disk"), 16 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    // The capacity is 1 MiB, so the 64 KiB value passes the store's own limit and only the disk
    // refuses it.
    NvramStore store(1u << 20);
    ASSERT_EQ(store.BindFolder(disk.Path()), std::nullopt);
    ASSERT_EQ(store.Set(u"NoxELUtility", kFlashGuid, 7, {1, 2, 3}), variable_status::kSuccess);
    // The disk's refusal is answered as out of resources, not as device error.
    EXPECT_EQ(store.Set(u"NoxELUtility", kFlashGuid, 7, std::vector<uint8_t>(64 * 1024, 0xEE)),
              variable_status::kOutOfResources);
    // The old value stays in memory, and its file keeps its 7 bytes with no temporary file beside
    // it.
    EXPECT_EQ(store.Find(u"NoxELUtility", kFlashGuid)->data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(FolderFiles(disk.Path()),
              (std::map<std::string, std::string>{{kFlashFile, std::string("\x07\x00\x00\x00\x01\x02\x03", 7)}}));
}

TEST(NvramStore, EfivarReadsAndWritesTheSameLayout) {
    // Skipped when the efivar tool is not on PATH.
    if (std::system("command -v efivar > /dev/null 2>&1") != 0) GTEST_SKIP() << "efivar is not installed";
    fs::path folder = FreshFolder("efivar");
    NvramStore store(4096);
    ASSERT_EQ(store.BindFolder(folder), std::nullopt);
    store.Set(u"NoxELUtility", kFlashGuid, 7, {0x02, 0x3F, 0x80});
    // EFIVARFS_PATH points efivar at this folder instead of the system's.
    std::string env = "EFIVARFS_PATH='" + folder.string() + "/' ";

    std::string listing = Shell(env + "efivar -l");
    // efivar names a variable GUID first and then the name, while the files put the name first.
    EXPECT_NE(listing.find("bbd1fc96-035d-41e6-a79c-7c5f9dac5108-NoxELUtility"), std::string::npos) << listing;
    std::string shown = Shell(env + "efivar -p -n bbd1fc96-035d-41e6-a79c-7c5f9dac5108-NoxELUtility");
    EXPECT_NE(shown.find("Name: \"NoxELUtility\""), std::string::npos) << shown;
    // Attributes 7 show as Non-Volatile and Runtime Service Access.
    EXPECT_NE(shown.find("Non-Volatile"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Runtime Service Access"), std::string::npos) << shown;
    EXPECT_NE(shown.find("00000000  02 3f 80"), std::string::npos) << shown;

    fs::path data = folder.parent_path() / "efivar-data.bin";
    WriteFile(data, "hello");
    // Writes 5 bytes with attributes 7 through efivar; the store must then load that file as its
    // own.
    Shell(env + "efivar -w -n ec87d643-eba4-4bb5-a1e5-3f3e36b20da9-EzUserSetupNVSync -t 7 -f '" + data.string() + "'");
    NvramStore loaded(4096);
    std::vector<std::string> skipped;
    ASSERT_EQ(loaded.LoadFolder(folder, skipped), std::nullopt);
    const NvramVariable* written = loaded.Find(u"EzUserSetupNVSync", kSetupGuid);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->attributes, 7u);
    EXPECT_EQ(written->data, (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
}

} // namespace
} // namespace sim
