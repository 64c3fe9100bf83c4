// The efivarfs transport on a plain folder: file names, the attribute bytes
// in front of the data, replacing, deleting and the status codes.
#include <gtest/gtest.h>

#include <fstream>

#include "linux/Efivarfs.h"
#include "support/TestFolder.h"

namespace {

// `FilePath` turns these 16 bytes into the GUID text of the file name, as the first test checks.
const uint8_t Guid[16] = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                          0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};

// UTF-16 units as little-endian byte pairs, with the terminating zero unit included, the form the
// efivarfs calls take as a name.
std::vector<uint8_t> Units(const std::u16string& name) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : name + u'\0') {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// A set writes the four attribute bytes and then the data; a shorter set leaves none of the longer
// data behind.
TEST(EfivarfsTest, SetWritesAttributesAndDataAndReplacesWholly) {
    TestFolder folder("efivars");
    linuxpc::Efivarfs vars(folder.Path().string());
    const std::vector<uint8_t> name = Units(u"NoxELUtility");
    const std::string path = folder.Path().string() + "/NoxELUtility-bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
    EXPECT_EQ(vars.FilePath(name.data(), static_cast<uint32_t>(name.size()), Guid), path);

    const uint8_t longer[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(vars.Set(name.data(), static_cast<uint32_t>(name.size()), Guid, 7, 6, longer), 0);
    EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{7, 0, 0, 0, 1, 2, 3, 4, 5, 6}));
    const uint8_t shorter[2] = {9, 8};
    // 0x80000007 appears in the file as 07 00 00 80, little-endian.
    ASSERT_EQ(vars.Set(name.data(), static_cast<uint32_t>(name.size()), Guid, 0x80000007u, 2, shorter), 0);
    EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{7, 0, 0, 0x80, 9, 8}));

    uint32_t attributes = 0;
    uint32_t size = 1;
    uint8_t data[8] = {};
    // A one-byte buffer is too small for two bytes of data: the call fails and returns the needed
    // size, 2.
    EXPECT_EQ(vars.Get(name.data(), static_cast<uint32_t>(name.size()), Guid, attributes, size, data),
              linuxpc::Efivarfs::kBufferTooSmall);
    EXPECT_EQ(size, 2u);
    size = sizeof data;
    ASSERT_EQ(vars.Get(name.data(), static_cast<uint32_t>(name.size()), Guid, attributes, size, data), 0);
    EXPECT_EQ(attributes, 0x80000007u);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(data[0], 9);
    EXPECT_EQ(data[1], 8);

    // No data deletes; a second delete finds nothing.
    EXPECT_EQ(vars.Set(name.data(), static_cast<uint32_t>(name.size()), Guid, 7, 0, nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(vars.Set(name.data(), static_cast<uint32_t>(name.size()), Guid, 7, 0, nullptr),
              linuxpc::Efivarfs::kNotFound);
    EXPECT_EQ(vars.Get(name.data(), static_cast<uint32_t>(name.size()), Guid, attributes, size, data),
              linuxpc::Efivarfs::kNotFound);
}

// A name is turned into UTF-8 for the file name, é becoming C3 A9; a name without a terminator,
// with an odd byte count or empty is refused, and no file is made.
TEST(EfivarfsTest, NamesBecomeUtf8AndBadNamesAreRefused) {
    TestFolder folder("efivars");
    linuxpc::Efivarfs vars(folder.Path().string());
    const std::vector<uint8_t> accented = Units(u"Caf\u00e9");
    EXPECT_EQ(vars.FilePath(accented.data(), static_cast<uint32_t>(accented.size()), Guid),
              folder.Path().string() + "/Caf\xc3\xa9-bbd1fc96-035d-41e6-a79c-7c5f9dac5108");

    std::vector<uint8_t> unterminated = {'A', 0, 'B', 0};
    std::vector<uint8_t> odd = {'A', 0, 0};
    std::vector<uint8_t> empty = {0, 0};
    const uint8_t byte = 1;
    for (const auto& name : {unterminated, odd, empty}) {
        EXPECT_EQ(vars.Set(name.data(), static_cast<uint32_t>(name.size()), Guid, 7, 1, &byte),
                  linuxpc::Efivarfs::kInvalidParameter);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

} // namespace
