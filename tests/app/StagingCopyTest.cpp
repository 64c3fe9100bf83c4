/*
 * Tests for the Place_Offset record search (over memory and over a file), the staging copy that
 * writes C:\TOOLS\DOSROM from a package or a named image, the piece-by-piece copy loop and
 * CopyFile. Most tests build files on the host side through DosFixture, run the code through the
 * emulated DOS layer, then check what it printed, the host files left behind and CopiesLeft().
 * Several tests swap in a wrapping Dos (interrupting, full disk, unflushable) with
 * platform::Install and then reinstall the fixture's own Dos. The later tests (and OnFullDisk)
 * rely on that restore to keep one test's fake disk from reaching the next.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DosFixture.h"
#include "ImageBytes.h"
#include "PcFixture.h"
#include "app/CopyFile.h"
#include "app/CopyLoop.h"
#include "app/PackageTrailer.h"
#include "app/PlaceOffset.h"
#include "app/StagingCopy.h"
#include "host/Interrupts.h"
#include "host/RunEnd.h"

namespace {

// Writes the bytes to a host path. The PcFixture test uses it with folder->Host paths.
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads a whole host file as raw bytes. istreambuf_iterator skips no whitespace, and a file that
// cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Little-endian 32-bit read. The top byte is widened to uint32_t before the shift so that a byte
// of 0x80 or more is not shifted into an int's sign bit. For example, bytes 18 00 00 00 give 24.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A 24-byte record: the 8-byte magic, the image offset little-endian in bytes 8 to 11, and the
// label from byte 12. The vector starts zeroed, so a label shorter than 12 bytes stays
// zero-terminated.
std::vector<uint8_t> Record(uint32_t imageOffset, const char* label) {
    std::vector<uint8_t> bytes(24, 0);
    Place(bytes, 0, "$OFFSET$");
    bytes[8] = static_cast<uint8_t>(imageOffset);
    bytes[9] = static_cast<uint8_t>(imageOffset >> 8);
    bytes[10] = static_cast<uint8_t>(imageOffset >> 16);
    bytes[11] = static_cast<uint8_t>(imageOffset >> 24);
    Place(bytes, 12, label);
    return bytes;
}

// A packaged tool file: program bytes holding a record, then the leading
// area, the image and the trailer.
std::vector<uint8_t> PackagedTool(size_t programLength, size_t recordAt, size_t imageLength) {
    std::vector<uint8_t> file = Filler(programLength, 7);
    // The image starts after the program and the 25-byte leading area. For example, programLength
    // 5000 gives 5025, the value the file-search test expects.
    uint32_t imageOffset = static_cast<uint32_t>(programLength + 25);
    Place(file, recordAt, Record(imageOffset, "TolvexPkg"));
    // The leading area also opens with the magic but holds no record data. A search has to stop at
    // the earlier, real record placed at recordAt.
    std::vector<uint8_t> leading(25, 0);
    Place(leading, 0, "$OFFSET$");
    file.insert(file.end(), leading.begin(), leading.end());
    std::vector<uint8_t> image = Filler(imageLength, 9);
    file.insert(file.end(), image.begin(), image.end());
    // The 32-byte trailer, built from the same image offset, ends the file.
    PackageTrailer trailer = MakePackageTrailer(imageOffset);
    file.insert(file.end(), trailer.Bytes, trailer.Bytes + 32);
    return file;
}

// The tool's own record: the magic, a label of exactly 9 characters at byte 12 (strlen stops at
// the first zero), and zero bytes from 21 to 23.
TEST(PlaceOffset, OwnRecordIsInTheProgramData) {
    PlaceOffsetRecord own = OwnPlaceOffsetRecord();
    EXPECT_EQ(std::memcmp(own.Bytes, "$OFFSET$", 8), 0);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(own.Bytes + 12)), 9u);
    EXPECT_EQ(own.Bytes[21] | own.Bytes[22] | own.Bytes[23], 0);
}

TEST(PlaceOffset, BufferSearchFindsTheFirstRecord) {
    std::vector<uint8_t> bytes = Filler(200);
    PlaceOffsetRecord record;
    // A null buffer and plain filler both give no record.
    EXPECT_FALSE(FindPlaceOffsetInBuffer(nullptr, 200, record));
    EXPECT_FALSE(FindPlaceOffsetInBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), record));

    // These bytes at 40 to 45 are false starts just before the record at 46. The search must begin
    // again at each '$' rather than skip over the bytes a failed candidate used.
    Place(bytes, 40, "$$OF$O"); // stray '$' just before the record
    Place(bytes, 46, Record(1234, "FIRST"));
    // 176 + 24 = 200, so this record's last byte is the buffer's last byte.
    Place(bytes, 176, Record(99, "LAST")); // ends exactly at the buffer's end
    ASSERT_TRUE(FindPlaceOffsetInBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), record));
    EXPECT_EQ(record.ImageOffset(), 1234u);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.Bytes + 12), "FIRST");

    // The slice from byte 100 leaves out the record at 46..69, so the record at 176 (offset 76 in
    // the slice, 76 + 24 = 100) is found.
    ASSERT_TRUE(FindPlaceOffsetInBuffer(bytes.data() + 100, 100, record));
    EXPECT_EQ(record.ImageOffset(), 99u);
    // One byte short: the record no longer fits.
    EXPECT_FALSE(FindPlaceOffsetInBuffer(bytes.data() + 100, 99, record));
    // Twenty-three bytes from 176 hold the whole magic but cut the record one byte short.
    EXPECT_FALSE(FindPlaceOffsetInBuffer(bytes.data() + 176, 23, record));
}

// Fixture for staging runs in the emulated DOS folder.
class StagingCopyTest : public DosFixture {
protected:
    // Runs the staging copy on a package file in C:\TOOLS.
    bool Stage(const std::string& name, bool namedImage, PlaceOffsetRecord& record, String& stagingPath) {
        std::string path = "C:\\TOOLS\\" + name;
        std::unique_ptr<platform::File> package = Open(path.c_str(), "rb");
        EXPECT_TRUE(package);
        if (!package) return false;
        package->Seek(0, platform::SeekFrom::End);
        uint32_t length = static_cast<uint32_t>(package->Tell());
        record = OwnPlaceOffsetRecord();
        return StagingCopy(*package, length, path.c_str(), namedImage, record, stagingPath);
    }
};

TEST_F(StagingCopyTest, FileSearchFindsTheToolsOwnRecordNotTheLeadingArea) {
    // The record sits at 3001 and the leading area's magic at 5000. The search must return the
    // first one, with image offset 5000 + 25.
    WriteHostFile("TOOLS/TOLVEX.EXE", PackagedTool(5000, 3001, 1000));
    std::unique_ptr<platform::File> file = Open("C:\\TOOLS\\TOLVEX.EXE", "rb");
    PlaceOffsetRecord record;
    ASSERT_TRUE(FindPlaceOffset(*file, record));
    EXPECT_EQ(record.ImageOffset(), 5025u);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.Bytes + 12), "TolvexPkg");
}

TEST_F(StagingCopyTest, FileSearchAfterAnotherDollarAndAtTheEnd) {
    std::vector<uint8_t> bytes = Filler(100);
    // Bytes 10 to 16 end in a '$' directly before the record's own '$' at 17. A candidate begun at
    // 16 fails on its second byte, and that byte must be taken up as a new start.
    Place(bytes, 10, "$$$OFF$");
    Place(bytes, 17, Record(77, "X"));
    WriteHostFile("A.BIN", bytes);
    PlaceOffsetRecord record;
    ASSERT_TRUE(FindPlaceOffset(*Open("C:\\A.BIN", "rb"), record));
    EXPECT_EQ(record.ImageOffset(), 77u);

    // Magic whose record would run past the end of the file.
    std::vector<uint8_t> tail = Filler(100);
    // The magic at 80 needs the record to reach byte 104, but the file has 100 bytes, so nothing
    // is found.
    Place(tail, 80, "$OFFSET$");
    WriteHostFile("B.BIN", tail);
    EXPECT_FALSE(FindPlaceOffset(*Open("C:\\B.BIN", "rb"), record));
}

// The file search reads each byte once and keeps what follows a '$'; it
// finds what the search over memory finds in files thick with '$' and
// pieces of the magic, a record or none, across the file's read buffer.
TEST_F(StagingCopyTest, FileSearchAgreesWithTheBufferSearch) {
    // Prefixes of the magic, a '$' right before a whole magic, and a '$' inside a partial one.
    // These are the cases where a search that drops or re-reads bytes would differ.
    const char pieces[][9] = {"$", "$O", "$OFF", "$OFFSET", "$OFFSET$", "$$OFFSET", "S$OFF$"};
    // The last size passes the read buffer by 40 bytes, so pieces can straddle a refill.
    const size_t sizes[] = {30, 500, platform::File::kReadBuffer + 40};
    std::mt19937 random(5);
    for (size_t size : sizes) {
        for (int round = 0; round < 12; ++round) {
            std::vector<uint8_t> bytes = Filler(size, static_cast<uint32_t>(round + 1));
            // size / 6 pieces are placed, for example 83 for 500 bytes. Each overwrites the filler
            // and is cut short at the file's end.
            for (size_t n = 0; n < size / 6; ++n) {
                const char* piece = pieces[random() % (sizeof pieces / sizeof pieces[0])];
                size_t at = random() % size;
                for (size_t k = 0; piece[k] != '\0' && at + k < size; ++k) {
                    bytes[at + k] = static_cast<uint8_t>(piece[k]);
                }
            }
            SCOPED_TRACE(testing::Message() << size << " bytes, round " << round);
            PlaceOffsetRecord expected, found;
            bool inBuffer = FindPlaceOffsetInBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), expected);
            WriteHostFile("R.BIN", bytes);
            // Both searches must agree on whether a record exists and, when one does, on all 24
            // bytes.
            ASSERT_EQ(FindPlaceOffset(*Open("C:\\R.BIN", "rb"), found), inBuffer);
            if (inBuffer) {
                EXPECT_EQ(std::memcmp(found.Bytes, expected.Bytes, PlaceOffsetRecord::Size), 0);
            }
        }
    }
}

TEST_F(StagingCopyTest, OwnPackageIsCopiedByteForByte) {
    // The program part is 0x8000 - 57 bytes, so the image offset is 0x8000 - 57 + 25 = 32736. The
    // 0x10000-byte image makes the copy take several pieces.
    std::vector<uint8_t> tool = PackagedTool(0x8000 - 57, 100, 0x10000);
    WriteHostFile("TOOLS/TOLVEX.EXE", tool);
    // The three-byte old DOSROM must be replaced by the new copy.
    WriteHostFile("TOOLS/DOSROM", std::vector<uint8_t>(3, 0xAA)); // an old staging file
    PlaceOffsetRecord record;
    String staging;
    ASSERT_TRUE(Stage("TOLVEX.EXE", false, record, staging));
    EXPECT_STREQ(staging.Text(), "C:\\TOOLS\\DOSROM");
    EXPECT_EQ(record.ImageOffset(), 0x8000u - 57 + 25);
    // In own-package mode (namedImage false), DOSROM is the package itself, byte for byte, and
    // nothing is printed.
    EXPECT_EQ(ReadHostFile("TOOLS/DOSROM"), tool);
    EXPECT_EQ(out.str(), "");
}

TEST_F(StagingCopyTest, OwnPackageWithoutRecordLeavesNoStagingFile) {
    WriteHostFile("TOOLS/TOLVEX.EXE", Filler(3000));
    PlaceOffsetRecord record;
    String staging;
    // Filler with no record: the run prints this exact message and creates no DOSROM.
    EXPECT_FALSE(Stage("TOLVEX.EXE", false, record, staging));
    EXPECT_EQ(out.str(), "Could not find Place_Offset sturct !!\n");
    EXPECT_FALSE(std::filesystem::exists(Host("TOOLS/DOSROM")));
}

TEST_F(StagingCopyTest, NamedImageIsWrappedInRecordAndTrailer) {
    // The sizes cover an empty image, one byte, exactly one 0x8000 piece, one byte over, and three
    // pieces plus 5.
    for (size_t n : {size_t{0}, size_t{1}, size_t{0x8000}, size_t{0x8001}, size_t{3 * 0x8000 + 5}}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> image = Filler(n, static_cast<uint32_t>(n));
        WriteHostFile("TOOLS/NEW.ROM", image);
        PlaceOffsetRecord record;
        String staging;
        ASSERT_TRUE(Stage("NEW.ROM", true, record, staging));
        EXPECT_EQ(record.ImageOffset(), 24u);

        std::vector<uint8_t> dosrom = ReadHostFile("TOOLS/DOSROM");
        // Layout: the 24-byte record, then the n image bytes, then the 32-byte trailer, so n + 56
        // bytes in all.
        ASSERT_EQ(dosrom.size(), n + 56);
        PlaceOffsetRecord own = OwnPlaceOffsetRecord();
        // The header is the tool's own record with its offset set to 24, pointing just past
        // itself.
        own.SetImageOffset(24);
        EXPECT_EQ(std::vector<uint8_t>(dosrom.begin(), dosrom.begin() + 24),
                  std::vector<uint8_t>(own.Bytes, own.Bytes + 24));
        EXPECT_EQ(le32(dosrom, 8), 24u);
        EXPECT_EQ(std::vector<uint8_t>(dosrom.begin() + 24, dosrom.begin() + 24 + n), image);

        std::vector<uint8_t> trailer(dosrom.begin() + 24 + n, dosrom.end());
        // Trailer: an 8-byte signature, two fixed bytes at 8 and 9, the image offset at 10 to 13,
        // zeros from 14 to 30, and at 31 the sum of bytes 0 to 30.
        EXPECT_EQ(std::string(trailer.begin(), trailer.begin() + 8), "#NoxEL12");
        EXPECT_EQ(trailer[8], 0x01);
        EXPECT_EQ(trailer[9], 0x20);
        EXPECT_EQ(le32(trailer, 10), 24u);
        uint8_t sum = 0;
        // uint8_t addition wraps, so the check byte is the sum modulo 256.
        for (size_t i = 0; i < 31; ++i) sum = static_cast<uint8_t>(sum + trailer[i]);
        EXPECT_EQ(trailer[31], sum);
        for (size_t i = 14; i < 31; ++i) EXPECT_EQ(trailer[i], 0) << i;
    }
}

TEST_F(StagingCopyTest, StagingFileThatCannotBeCreated) {
    WriteHostFile("TOOLS/NEW.ROM", Filler(100));
    // A directory under the staging name makes creation fail. The directory is left in place and
    // no temporary copy remains.
    std::filesystem::create_directory(Host("TOOLS/DOSROM")); // a folder takes the name
    PlaceOffsetRecord record;
    String staging;
    EXPECT_FALSE(Stage("NEW.ROM", true, record, staging));
    EXPECT_EQ(out.str(), "Cannot create the staging file C:\\TOOLS\\DOSROM!\n");
    EXPECT_TRUE(std::filesystem::is_directory(Host("TOOLS/DOSROM")));
    EXPECT_TRUE(CopiesLeft().empty());
}

TEST_F(StagingCopyTest, PackageNamedLikeTheStagingFileIsNotOverwritten) {
    std::vector<uint8_t> image = Filler(5000);
    WriteHostFile("TOOLS/DOSROM", image);
    PlaceOffsetRecord record;
    String staging;
    // A package that is itself C:\TOOLS\DOSROM is refused and left unchanged.
    EXPECT_FALSE(Stage("DOSROM", true, record, staging));
    EXPECT_EQ(out.str(), "The staging file cannot replace the package C:\\TOOLS\\DOSROM!\n");
    EXPECT_EQ(ReadHostFile("TOOLS/DOSROM"), image);
}

// The copy's own name is new each time: a package named like an old
// temporary copy, or files and links planted at such names, stay as they are.
TEST_F(StagingCopyTest, CopyIsWrittenUnderANameOfItsOwn) {
    std::vector<uint8_t> image = Filler(5000);
    WriteHostFile("TOOLS/DOSROM.$$$", image);
    WriteHostFile("outside", Filler(10, 3));
    // A link named like a temporary copy points outside the folder. After the run, the file it
    // points to must be unchanged.
    std::filesystem::create_symlink(Host("outside"), Host("TOOLS/PLANTED.$$$"));
    PlaceOffsetRecord record;
    String staging;
    ASSERT_TRUE(Stage("DOSROM.$$$", true, record, staging));
    EXPECT_EQ(ReadHostFile("TOOLS/DOSROM.$$$"), image);
    EXPECT_EQ(ReadHostFile("outside"), Filler(10, 3));
    EXPECT_EQ(ReadHostFile("TOOLS/DOSROM").size(), image.size() + 56);
    EXPECT_EQ(CopiesLeft().size(), 2u); // the package and the link, nothing else
}

// A staging name that is a link to the package: the link is replaced, the
// package stays whole.
TEST_F(StagingCopyTest, StagingNameLinkedToThePackageLeavesThePackageWhole) {
    std::vector<uint8_t> image = Filler(5000);
    WriteHostFile("TOOLS/NEW.ROM", image);
    // The relative target resolves inside TOOLS, so writing through DOSROM would overwrite
    // NEW.ROM. Afterwards DOSROM must be a regular file of image + 56 bytes.
    std::filesystem::create_symlink("NEW.ROM", Host("TOOLS/DOSROM"));
    PlaceOffsetRecord record;
    String staging;
    ASSERT_TRUE(Stage("NEW.ROM", true, record, staging));
    EXPECT_EQ(ReadHostFile("TOOLS/NEW.ROM"), image);
    EXPECT_FALSE(std::filesystem::is_symlink(Host("TOOLS/DOSROM")));
    EXPECT_EQ(ReadHostFile("TOOLS/DOSROM").size(), image.size() + 56);
}

// Ctrl-C noted while the copy is being written: the run ends at the next
// write, the begun copy is removed and the previous DOSROM stays.
class InterruptingDos : public platform::Dos {
public:
    // Wraps a file the Dos opened and owns it through inner_. Every call passes through, and the
    // third raw write also notes SIGINT before writing.
    class File : public platform::File {
    public:
        explicit File(platform::File* inner) : inner_(inner) {}
        int writes = 0;

    protected:
        size_t RawRead(void* buffer, size_t count) override { return inner_->Read(buffer, count); }
        size_t RawWrite(const void* buffer, size_t count) override {
            if (++writes == 3) host::NoteInterrupt(SIGINT);
            return inner_->Write(buffer, count);
        }
        bool RawSeek(int32_t offset, platform::SeekFrom from) override { return inner_->Seek(offset, from); }
        int32_t RawTell() override { return inner_->Tell(); }
        bool RawFlush() override { return inner_->Flush(); }

    private:
        std::unique_ptr<platform::File> inner_;
    };
    explicit InterruptingDos(platform::Dos& inner) : inner_(inner) {}
    const char* ProgramPath() override { return inner_.ProgramPath(); }
    platform::File* Open(const char* path, const char* mode) override {
        platform::File* file = inner_.Open(path, mode);
        // Only files opened with a mode starting 'w', and files from CreateUnique, are wrapped.
        // The package is read unwrapped.
        return file == nullptr || mode[0] != 'w' ? file : new File(file);
    }
    platform::File* CreateUnique(char* path, size_t size) override {
        platform::File* file = inner_.CreateUnique(path, size);
        return file == nullptr ? nullptr : new File(file);
    }
    bool Rename(const char* from, const char* to) override { return inner_.Rename(from, to); }
    bool Remove(const char* path) override { return inner_.Remove(path); }
    void WriteStdout(const char* text, size_t count) override { inner_.WriteStdout(text, count); }
    uint16_t StdoutDeviceInfo() override { return inner_.StdoutDeviceInfo(); }
    int RunCommand(const char* command) override { return inner_.RunCommand(command); }
    void Exit(int status) override { inner_.Exit(status); }

private:
    platform::Dos& inner_;
};

TEST_F(StagingCopyTest, InterruptedCopyLeavesThePreviousStagingFileAndNoTemporaryFile) {
    // A 0x20000-byte image, so the copy needs many writes.
    WriteHostFile("TOOLS/NEW.ROM", Filler(0x20000));
    WriteHostFile("TOOLS/DOSROM", Filler(300));
    InterruptingDos interrupting(*dos);
    platform::Services services = platform::Current();
    services.dos = &interrupting;
    platform::Install(services);
    PlaceOffsetRecord record;
    String staging;
    // ended starts as Exit, so the check below fails unless a RunEnd is thrown. The status it
    // carries must be 128 + SIGINT.
    host::EndKind ended = host::EndKind::Exit;
    try {
        Stage("NEW.ROM", true, record, staging);
    } catch (const host::RunEnd& end) {
        ended = end.kind;
        EXPECT_EQ(end.status, 128 + SIGINT);
    }
    // The noted interrupt is cleared and the fixture's Dos reinstalled before the checks, so
    // nothing of it carries past this test.
    host::ClearInterrupt();
    services.dos = dos.get();
    platform::Install(services);
    EXPECT_EQ(ended, host::EndKind::Interrupted);
    EXPECT_EQ(ReadHostFile("TOOLS/DOSROM"), Filler(300));
    EXPECT_TRUE(CopiesLeft().empty());
}

// A file that takes only the first `room` bytes written to it.
class ShortFile : public platform::File {
public:
    // room_ counts down the bytes still accepted. Each write passes min(count, room_) and returns
    // what the inner file took. For example, with room 10 a 24-byte write takes 10, and every
    // later write takes 0.
    ShortFile(platform::File* inner, size_t room) : inner_(inner), room_(room) {}

protected:
    size_t RawRead(void* buffer, size_t count) override { return inner_->Read(buffer, count); }
    size_t RawWrite(const void* buffer, size_t count) override {
        size_t taken = count < room_ ? count : room_;
        room_ -= taken;
        return inner_->Write(buffer, taken);
    }
    bool RawSeek(int32_t offset, platform::SeekFrom from) override { return inner_->Seek(offset, from); }
    int32_t RawTell() override { return inner_->Tell(); }
    bool RawFlush() override { return inner_->Flush(); }

private:
    std::unique_ptr<platform::File> inner_;
    size_t room_;
};

// The DOS layer with a full disk for files opened for writing.
class FullDiskDos : public platform::Dos {
public:
    FullDiskDos(platform::Dos& inner, size_t room) : inner_(inner), room_(room) {}
    const char* ProgramPath() override { return inner_.ProgramPath(); }
    platform::File* Open(const char* path, const char* mode) override {
        platform::File* file = inner_.Open(path, mode);
        if (file == nullptr || mode[0] != 'w') return file;
        return Written(file);
    }
    platform::File* CreateUnique(char* path, size_t size) override {
        platform::File* file = inner_.CreateUnique(path, size);
        return file == nullptr ? nullptr : Written(file);
    }
    bool Rename(const char* from, const char* to) override { return inner_.Rename(from, to); }
    bool Remove(const char* path) override { return inner_.Remove(path); }
    void WriteStdout(const char* text, size_t count) override { inner_.WriteStdout(text, count); }
    uint16_t StdoutDeviceInfo() override { return inner_.StdoutDeviceInfo(); }
    int RunCommand(const char* command) override { return inner_.RunCommand(command); }
    void Exit(int status) override { inner_.Exit(status); }

    int writeOpens = 0;

private:
    // Only the first file opened for writing, by Open or CreateUnique, is made short; later ones
    // pass through. writeOpens lets a test check that the failure opened no second file.
    platform::File* Written(platform::File* file) {
        ++writeOpens;
        return writeOpens == 1 ? new ShortFile(file, room_) : file;
    }

    platform::Dos& inner_;
    size_t room_;
};

TEST_F(StagingCopyTest, FullDiskLeavesThePreviousStagingFileAndNoTemporaryFile) {
    // With room 10 the write fails inside the 24-byte record. With 24 + 0x8000 + 100 it fails in
    // the second piece. With 24 + 0x10000 the record and the whole image fit but the trailer does
    // not.
    for (size_t room : {size_t{10}, size_t{24 + 0x8000 + 100}, size_t{24 + 0x10000}}) {
        for (bool previous : {false, true}) {
            SCOPED_TRACE(std::to_string(room) + (previous ? " over a previous DOSROM" : ""));
            out.str("");
            std::filesystem::remove(Host("TOOLS/DOSROM"));
            if (previous) WriteHostFile("TOOLS/DOSROM", Filler(300));
            WriteHostFile("TOOLS/NEW.ROM", Filler(0x10000));
            FullDiskDos full(*dos, room);
            platform::Services services = platform::Current();
            services.dos = &full;
            platform::Install(services);
            PlaceOffsetRecord record;
            String staging;
            EXPECT_FALSE(Stage("NEW.ROM", true, record, staging));
            services.dos = dos.get();
            platform::Install(services);
            EXPECT_EQ(out.str(), "Cannot write the staging file C:\\TOOLS\\DOSROM!\n");
            EXPECT_EQ(full.writeOpens, 1);
            EXPECT_TRUE(CopiesLeft().empty());
            // DOSROM exists afterwards only if it existed before. When it did, its 300 bytes are
            // unchanged.
            EXPECT_EQ(std::filesystem::exists(Host("TOOLS/DOSROM")), previous);
            if (previous) {
                EXPECT_EQ(ReadHostFile("TOOLS/DOSROM"), Filler(300));
            }
        }
    }
}

// A file whose data never reaches the disk: every write is taken, the final
// flush fails (the last buffered bytes are lost).
class UnflushableFile : public platform::File {
public:
    explicit UnflushableFile(platform::File* inner) : inner_(inner) {}

protected:
    size_t RawRead(void* buffer, size_t count) override { return inner_->Read(buffer, count); }
    size_t RawWrite(const void* buffer, size_t count) override { return inner_->Write(buffer, count); }
    bool RawSeek(int32_t offset, platform::SeekFrom from) override { return inner_->Seek(offset, from); }
    int32_t RawTell() override { return inner_->Tell(); }
    // Every flush reports failure while the writes themselves succeed.
    bool RawFlush() override { return false; }

private:
    std::unique_ptr<platform::File> inner_;
};

class UnflushableDos : public FullDiskDos {
public:
    // Only CreateUnique is replaced, to give unflushable files. All other calls go through
    // FullDiskDos with room 0. This class keeps its own reference because the base's inner_ is
    // private.
    explicit UnflushableDos(platform::Dos& inner) : FullDiskDos(inner, 0), inner_(inner) {}
    platform::File* CreateUnique(char* path, size_t size) override {
        platform::File* file = inner_.CreateUnique(path, size);
        return file == nullptr ? nullptr : new UnflushableFile(file);
    }

private:
    platform::Dos& inner_;
};

// A copy whose final flush fails is a failed copy, in both modes: no
// DOSROM, no temporary file, and the failure said.
TEST_F(StagingCopyTest, FailedFinalFlushIsAFailedCopy) {
    WriteHostFile("TOOLS/NEW.ROM", Filler(0x9000));
    WriteHostFile("TOOLS/TOLVEX.EXE", PackagedTool(5000, 100, 0x9000));
    // The named-image mode and the own-package mode must both report the failed flush.
    for (auto [name, named] : {std::pair<const char*, bool>{"NEW.ROM", true}, {"TOLVEX.EXE", false}}) {
        SCOPED_TRACE(name);
        out.str("");
        UnflushableDos unflushable(*dos);
        platform::Services services = platform::Current();
        services.dos = &unflushable;
        platform::Install(services);
        PlaceOffsetRecord record;
        String staging;
        bool staged = Stage(name, named, record, staging);
        services.dos = dos.get();
        platform::Install(services);
        EXPECT_FALSE(staged);
        EXPECT_EQ(out.str(), "Cannot write the staging file C:\\TOOLS\\DOSROM!\n");
        EXPECT_FALSE(std::filesystem::exists(Host("TOOLS/DOSROM")));
        EXPECT_TRUE(CopiesLeft().empty());
    }
}

// The DOS layer installed as the platform is the full disk while this lives.
class OnFullDisk {
public:
    // Installs a copy of the current services with dos pointing at full, and the destructor
    // reinstalls the saved services. The destructor body runs before full is destroyed, so the
    // platform never holds a pointer to a dead Dos. Copying is deleted so that the restore happens
    // once.
    OnFullDisk(platform::Dos& inner, size_t room) : full(inner, room), previous_(platform::Current()) {
        platform::Services services = previous_;
        services.dos = &full;
        platform::Install(services);
    }
    ~OnFullDisk() { platform::Install(previous_); }
    OnFullDisk(const OnFullDisk&) = delete;
    OnFullDisk& operator=(const OnFullDisk&) = delete;

    FullDiskDos full;

private:
    platform::Services previous_;
};

// What a failed copy may leave under the destination's name: an empty file,
// or the file that was there before, untouched; never part of the copy.
void ExpectNoPartialCopy(const std::vector<uint8_t>& left, const std::vector<uint8_t>& before) {
    // The message prints the size of what was left when the check fails.
    EXPECT_TRUE(left.empty() || left == before) << left.size() << " bytes left";
}

// Without the trailer write of a named image behind it, only the copy
// loop's own check can see that the disk took less than it was given.
TEST_F(StagingCopyTest, FullDiskInOwnPackageModeLeavesNoPartialImage) {
    const std::vector<uint8_t> tool = PackagedTool(5000, 100, 0x10000);
    const std::vector<uint8_t> previous(3, 0xAA);
    // The rooms fail in the first piece, in the second piece, and one byte short of the whole
    // tool.
    for (size_t room : {size_t{10}, size_t{0x8000 + 100}, tool.size() - 1}) {
        SCOPED_TRACE(room);
        out.str("");
        WriteHostFile("TOOLS/TOLVEX.EXE", tool);
        WriteHostFile("TOOLS/DOSROM", previous);
        PlaceOffsetRecord record;
        String staging;
        {
            OnFullDisk disk(*dos, room);
            EXPECT_FALSE(Stage("TOLVEX.EXE", false, record, staging));
        }
        EXPECT_EQ(out.str(), "Cannot write the staging file C:\\TOOLS\\DOSROM!\n");
        ExpectNoPartialCopy(ReadHostFile("TOOLS/DOSROM"), previous);
        // The package itself is never written to.
        EXPECT_EQ(ReadHostFile("TOOLS/TOLVEX.EXE"), tool);
    }
}

// The whole run on the demo board: the failed staging copy ends it with
// status 1 before any flash request is written.
TEST_F(PcFixture, FullDiskEndsTheRunWithoutAFlashRequest) {
    // The whole program on the simulated demo board, with /X and /NR as arguments. The staging
    // copy meets a disk that takes only 0x8000 + 100 bytes.
    Start(sim::DemoBoard());
    const std::vector<uint8_t> tool = PackagedTool(5000, 100, 0x10000);
    const std::vector<uint8_t> previous(3, 0xAA);
    WriteBytes(folder->Host("TOOLS/TOLVEX.EXE"), tool);
    WriteBytes(folder->Host("TOOLS/DOSROM"), previous);
    std::string program = "C:\\TOOLS\\TOLVEX.EXE", skipCheck = "/X", noReboot = "/NR";
    std::vector<char*> argv = {program.data(), skipCheck.data(), noReboot.data(), nullptr};
    int status = 0;
    {
        OnFullDisk disk(rig->pc->Dos(), 0x8000 + 100);
        status = ToolMain(3, argv.data());
    }
    EXPECT_EQ(status, 1);
    // The banner, the package path and the copy notice are printed before the failure. Nothing
    // follows the failure message.
    EXPECT_EQ(rig->out.str(), "Tolvex v1.0.24\n\rPackFilePath=C:\\TOOLS\\TOLVEX.EXE\nCopying file... please wait.\n"
                              "Cannot write the staging file C:\\TOOLS\\DOSROM!\n");
    ExpectNoPartialCopy(ReadBytes(folder->Host("TOOLS/DOSROM")), previous);
    const host::Guid requestGuid = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                                    0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};
    // No variable of this name and GUID exists after the run, so no flash request was written.
    EXPECT_EQ(Variable(u"NoxELUtility", requestGuid), nullptr);
}

TEST_F(StagingCopyTest, CopyFileOntoAFullDiskFails) {
    const std::vector<uint8_t> bytes = Filler(0x8000 + 10);
    const std::vector<uint8_t> previous(3, 0xAA);
    // Rooms of 0, exactly one 0x8000 piece, and one byte short of the file.
    for (size_t room : {size_t{0}, size_t{0x8000}, bytes.size() - 1}) {
        SCOPED_TRACE(room);
        WriteHostFile("TOOLS/SRC.BIN", bytes);
        WriteHostFile("COPY.BIN", previous);
        {
            OnFullDisk disk(*dos, room);
            // CopyFile must report the short write as a failure. The destination is either empty
            // or still holds the previous three bytes.
            EXPECT_FALSE(CopyFile("C:\\TOOLS\\SRC.BIN", "C:\\COPY.BIN"));
        }
        ExpectNoPartialCopy(ReadHostFile("COPY.BIN"), previous);
        EXPECT_EQ(ReadHostFile("TOOLS/SRC.BIN"), bytes);
    }
}

// Records the sizes of the writes made to a file.
class WriteLog : public platform::File {
public:
    // The size of each raw write, in order. RawRead always returns 0, so as a source this file
    // gives nothing.
    std::vector<size_t> writes;

protected:
    size_t RawRead(void*, size_t) override { return 0; }
    size_t RawWrite(const void*, size_t count) override {
        writes.push_back(count);
        return count;
    }
    bool RawSeek(int32_t, platform::SeekFrom) override { return true; }
    int32_t RawTell() override { return 0; }
    bool RawFlush() override { return true; }
};

TEST(CopyLoop, PiecesOfAtMost0x8000AndZerosForShortReads) {
    struct Case {
        uint32_t length;
        std::vector<size_t> pieces;
    };
    // Lengths at and around the 0x8000 piece size. For example, 0x8001 gives one full piece and
    // then one byte; 0 gives no writes at all.
    const Case cases[] = {
        {0, {}}, {1, {1}}, {0x8000, {0x8000}}, {0x8001, {0x8000, 1}}, {0x10000, {0x8000, 0x8000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        WriteLog source; // reads nothing at all
        WriteLog destination;
        // The source reads nothing, yet the copy writes the full length (zeros, by the test's
        // name) and ends Done.
        EXPECT_EQ(CopyPieces(source, c.length, destination), CopyOutcome::Done);
        EXPECT_EQ(destination.writes, c.pieces);
    }
}

TEST_F(StagingCopyTest, ShortPackageReadsBecomeZeroBytes) {
    std::vector<uint8_t> image = Filler(100);
    WriteHostFile("TOOLS/NEW.ROM", image);
    std::unique_ptr<platform::File> package = Open("C:\\TOOLS\\NEW.ROM", "rb");
    PlaceOffsetRecord record = OwnPlaceOffsetRecord();
    String staging;
    // A length beyond the file's end, as a read that delivers less would give.
    ASSERT_TRUE(StagingCopy(*package, 150, "C:\\TOOLS\\NEW.ROM", true, record, staging));
    std::vector<uint8_t> dosrom = ReadHostFile("TOOLS/DOSROM");
    // 24 record bytes + 150 image bytes + 32 trailer bytes = 206. The image's last 50 bytes, from
    // 124 to 173, must be zero.
    ASSERT_EQ(dosrom.size(), 150u + 56);
    EXPECT_EQ(std::vector<uint8_t>(dosrom.begin() + 24, dosrom.begin() + 124), image);
    EXPECT_EQ(std::vector<uint8_t>(dosrom.begin() + 124, dosrom.begin() + 174), std::vector<uint8_t>(50, 0));
}

TEST_F(StagingCopyTest, CopyFileMakesAnExactCopy) {
    std::vector<uint8_t> bytes = Filler(0x8001);
    WriteHostFile("TOOLS/SRC.BIN", bytes);
    // 0x8001 bytes, so the copy crosses a piece boundary.
    EXPECT_TRUE(CopyFile("C:\\TOOLS\\SRC.BIN", "C:\\COPY.BIN"));
    EXPECT_EQ(ReadHostFile("COPY.BIN"), bytes);

    // A missing source fails and creates no destination.
    EXPECT_FALSE(CopyFile("C:\\TOOLS\\NONE.BIN", "C:\\OTHER.BIN"));
    EXPECT_FALSE(std::filesystem::exists(Host("OTHER.BIN")));
    // The destination is the source written in lower case. The copy is refused and the source
    // keeps its bytes.
    EXPECT_FALSE(CopyFile("C:\\TOOLS\\SRC.BIN", "c:\\tools\\src.bin"));
    EXPECT_EQ(ReadHostFile("TOOLS/SRC.BIN"), bytes);
}

} // namespace
