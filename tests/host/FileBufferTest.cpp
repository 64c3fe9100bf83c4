// The read buffer of the file interface: sequences of byte reads, block
// reads, seeks, positions, steps back and writes on a DOS file give what an
// unbuffered C stream gives on a copy of the same random file, across the
// buffer's boundaries and with seeks into and out of the buffered span.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/dos/DosServices.h"
#include "support/TestFolder.h"

namespace {

// Size of the DOS file's read buffer; sizes, seeks and reads below are placed around its multiples
// to cross refills.
constexpr int32_t B = static_cast<int32_t>(platform::File::kReadBuffer);

enum class Op { Get, Read, Seek, Tell, Unget, Write };

// One operation of a sequence, run the same way by both runners.
struct Step {
    Op op;
    int32_t n = 0; // bytes for Get (repeats), Read and Write; the offset for Seek
    platform::SeekFrom from = platform::SeekFrom::Start;
};

// Small builders so the case tables read as sequences; Get repeats a single-byte read n times.
Step Get(int32_t times = 1) { return {Op::Get, times}; }
Step Read(int32_t count) { return {Op::Read, count}; }
Step Seek(int32_t offset, platform::SeekFrom from = platform::SeekFrom::Start) { return {Op::Seek, offset, from}; }
Step Tell() { return {Op::Tell}; }
Step Unget() { return {Op::Unget}; }
Step Write(int32_t count) { return {Op::Write, count}; }

// Short names for the relative seek origins in the tables.
constexpr auto Cur = platform::SeekFrom::Current;
constexpr auto End = platform::SeekFrom::End;

// The same seed always gives the same bytes, so a failing file can be rebuilt; each byte is the
// low 8 bits of one draw.
std::vector<uint8_t> RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// Everything an operation gave, as text, so that a mismatch names the step.
class Log {
public:
    // Prefixes the step index so a mismatching line names the step that gave it; Unget logs
    // nothing in either runner.
    void Add(size_t step, const std::string& what) { lines_.push_back(std::to_string(step) + ": " + what); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// Writes bytes as decimal values, so {1, 255} becomes "1,255,".
std::string Text(const uint8_t* bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += std::to_string(bytes[i]) + ",";
    return text;
}

// The DOS file under test.
Log RunBuffered(platform::File& file, const std::vector<Step>& steps) {
    Log log;
    // Both runners write 1, 2, 3 and so on, wrapping after 255, so the two files get the same
    // written bytes.
    uint8_t written = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        switch (s.op) {
        case Op::Get:
            for (int32_t k = 0; k < s.n; ++k) log.Add(i, "get " + std::to_string(file.GetByte()));
            break;
        case Op::Read: {
            std::vector<uint8_t> bytes(static_cast<size_t>(s.n));
            size_t got = file.Read(bytes.data(), bytes.size());
            log.Add(i, "read " + std::to_string(got) + " " + Text(bytes.data(), got));
            break;
        }
        // Seek gives a bool, which to_string shows as 1 or 0, matching the reference's fseek test.
        case Op::Seek: log.Add(i, "seek " + std::to_string(file.Seek(s.n, s.from))); break;
        case Op::Tell: log.Add(i, "tell " + std::to_string(file.Tell())); break;
        case Op::Unget: file.UngetByte(); break;
        case Op::Write: {
            std::vector<uint8_t> bytes(static_cast<size_t>(s.n));
            for (uint8_t& b : bytes) b = ++written;
            log.Add(i, "write " + std::to_string(file.Write(bytes.data(), bytes.size())));
            break;
        }
        }
    }
    return log;
}

// The reference: a C stream without a buffer. Unget is a seek back by one.
Log RunReference(std::FILE* file, const std::vector<Step>& steps) {
    Log log;
    uint8_t written = 0;
    // Maps each SeekFrom to a C whence by its integer value, so the table follows the order Start,
    // Current, End.
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        switch (s.op) {
        case Op::Get:
            for (int32_t k = 0; k < s.n; ++k) {
                // A positioning call before each read and write lets reads and writes alternate on
                // the update stream, which C requires between the two; a seek by zero moves
                // nothing.
                std::fseek(file, 0, SEEK_CUR);
                log.Add(i, "get " + std::to_string(std::fgetc(file)));
            }
            break;
        case Op::Read: {
            std::fseek(file, 0, SEEK_CUR);
            std::vector<uint8_t> bytes(static_cast<size_t>(s.n));
            size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
            log.Add(i, "read " + std::to_string(got) + " " + Text(bytes.data(), got));
            break;
        }
        case Op::Seek:
            // fseek returns 0 on success, so success logs 1 just as the buffered side does.
            log.Add(i, "seek " + std::to_string(std::fseek(file, s.n, whence[static_cast<int>(s.from)]) == 0));
            break;
        case Op::Tell: log.Add(i, "tell " + std::to_string(std::ftell(file))); break;
        // Moves back one byte without pushback, so a later read sees the file's own byte and Tell
        // stays exact.
        case Op::Unget: std::fseek(file, -1, SEEK_CUR); break;
        case Op::Write: {
            std::fseek(file, 0, SEEK_CUR);
            std::vector<uint8_t> bytes(static_cast<size_t>(s.n));
            for (uint8_t& b : bytes) b = ++written;
            log.Add(i, "write " + std::to_string(std::fwrite(bytes.data(), 1, bytes.size(), file)));
            break;
        }
        }
    }
    return log;
}

// Byte reads and small reads in random order, with seeks near the current
// place, near buffer boundaries and at the ends of the file.
std::vector<Step> RandomSteps(size_t fileSize, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Step> steps;
    int32_t size = static_cast<int32_t>(fileSize);
    for (int i = 0; i < 400; ++i) {
        switch (random() % 7) {
        case 0:
        case 1: steps.push_back(Get(1 + static_cast<int32_t>(random() % 300))); break;
        case 2:
            // Half the reads are short, under 100 bytes; the rest may be up to two buffers long
            // and cross a refill.
            steps.push_back(Read(static_cast<int32_t>(random() % 2) == 0 ? static_cast<int32_t>(random() % 100)
                                                                         : static_cast<int32_t>(random() % (2 * B))));
            break;
        // A relative seek between -1000 and 999, which may land before the start and must fail on
        // both sides.
        case 3: steps.push_back(Seek(static_cast<int32_t>(random() % 2000) - 1000, Cur)); break;
        case 4: {
            int32_t boundary = B * static_cast<int32_t>(random() % 4);
            // An offset within 32 bytes of 0, B, 2B or 3B; near 0 it can be negative.
            steps.push_back(Seek(boundary + static_cast<int32_t>(random() % 64) - 32));
            break;
        }
        // Goes back from the end by up to size + 9 bytes, so some seeks land before the start.
        case 5: steps.push_back(Seek(-static_cast<int32_t>(random() % (size + 10)), End)); break;
        default:
            // A byte, a step back and the position: checks that Unget restores the exact place.
            steps.push_back(Get());
            steps.push_back(Unget());
            steps.push_back(Tell());
            break;
        }
    }
    return steps;
}

struct Case {
    const char* name;
    std::vector<Step> steps;
};

const std::vector<Case>& Cases() {
    // Hand-written sequences, each aimed at one buffer edge named in its title; they run on every
    // size in kSizes, including an empty file where every read ends at once.
    static const std::vector<Case> cases = {
        {"bytes across the first boundary", {Seek(B - 3), Get(6), Tell(), Get(), Tell()}},
        {"a read across the boundary", {Seek(B - 10), Read(20), Tell(), Get(), Tell()}},
        {"a read of more than a buffer, then bytes",
         {Get(), Read(B + 100), Tell(), Get(3), Seek(-200, Cur), Get(), Tell()}},
        {"seeks back into the span", {Get(100), Seek(10), Get(5), Seek(-3, Cur), Get(), Tell(), Seek(0, Cur), Tell()}},
        {"seeks out of the span and back",
         {Get(3), Seek(B + 5), Get(), Tell(), Seek(2), Get(), Seek(B - 1), Get(2), Tell()}},
        {"a seek to the span's end, then a read", {Seek(B - 1), Get(), Seek(B), Tell(), Read(5), Tell()}},
        {"a step back after each byte, over the boundary",
         {Seek(B - 2), Get(), Unget(), Get(2), Unget(), Get(2), Unget(), Get(), Tell()}},
        {"a step back at a refill's first byte", {Seek(B - 1), Get(2), Unget(), Tell(), Get(), Tell()}},
        {"reading past the end", {Seek(-5, End), Get(8), Tell(), Read(10), Seek(-2, Cur), Get(), Tell()}},
        {"seeks before the start and past the end",
         {Get(2), Seek(-10, Cur), Tell(), Get(), Seek(5, End), Tell(), Get(), Seek(0), Get()}},
        {"a write after buffered bytes", {Get(10), Write(5), Tell(), Get(), Seek(0), Read(20), Tell()}},
        {"a write after a step back", {Seek(B - 1), Get(2), Unget(), Write(3), Tell(), Seek(B - 2), Read(6)}},
        {"reads after a write", {Write(4), Get(), Tell(), Seek(-6, Cur), Read(8), Tell()}},
    };
    return cases;
}

class FileBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Maps drive C to a fresh test folder, so both files below are plain host files side by
        // side.
        config.drives = {{'C', folder.Path().string()}};
        dos = std::make_unique<host::DosServices>(config, console);
    }

    void WriteHost(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder.Host(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string HostBytes(const std::string& name) {
        std::ifstream file(folder.Host(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // Runs the steps on two copies of the same file, one through the DOS
    // layer and one through the reference, and compares all they gave and
    // what the files hold afterwards.
    void Compare(const std::vector<uint8_t>& bytes, const std::vector<Step>& steps, const char* mode) {
        // Two host files with the same bytes: A.BIN through the DOS layer and b.bin through the C
        // stream.
        WriteHost("A.BIN", bytes);
        WriteHost("b.bin", bytes);
        Log buffered;
        {
            // The DOS file is released at the end of this block, before the host bytes are read
            // back at the end.
            std::unique_ptr<platform::File> file(dos->Open("C:\\A.BIN", mode));
            ASSERT_NE(file, nullptr);
            buffered = RunBuffered(*file, steps);
        }
        std::FILE* reference = std::fopen(folder.Host("b.bin").c_str(), mode);
        ASSERT_NE(reference, nullptr);
        // Turns off the C library buffer before any I/O on the stream, as setvbuf requires, so the
        // reference reads the file directly.
        std::setvbuf(reference, nullptr, _IONBF, 0);
        Log expected = RunReference(reference, steps);
        std::fclose(reference);
        // Checks the counts first so the loop below can index both logs; the first differing line
        // stops the run.
        ASSERT_EQ(buffered.Lines().size(), expected.Lines().size());
        for (size_t i = 0; i < expected.Lines().size(); ++i) {
            ASSERT_EQ(buffered.Lines()[i], expected.Lines()[i]) << "result " << i;
        }
        EXPECT_EQ(HostBytes("A.BIN"), HostBytes("b.bin"));
    }

    TestFolder folder{"tolvex-file-buffer"};
    host::DosConfig config;
    host::HostConsole console;
    std::unique_ptr<host::DosServices> dos;
};

// The empty file, small files, one byte on each side of the buffer size, and one spanning more
// than three buffers plus 17 bytes.
const size_t kSizes[] = {0, 1, 100, size_t(B) - 1, size_t(B), size_t(B) + 1, 3 * size_t(B) + 17};

TEST_F(FileBufferTest, SequencesGiveWhatAnUnbufferedStreamGives) {
    for (const Case& c : Cases()) {
        for (size_t size : kSizes) {
            SCOPED_TRACE(std::string(c.name) + ", file of " + std::to_string(size) + " bytes");
            // Update mode, since the fixed cases include writes; the file bytes are seeded by the
            // size.
            Compare(RandomBytes(size, static_cast<unsigned>(size)), c.steps, "r+b");
        }
    }
}

TEST_F(FileBufferTest, RandomSequencesGiveWhatAnUnbufferedStreamGives) {
    for (size_t size : kSizes) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE("file of " + std::to_string(size) + " bytes, seed " + std::to_string(seed));
            // Read-only, since random steps never write; the steps' seed mixes seed and size so
            // each pair gets its own sequence.
            Compare(RandomBytes(size, seed), RandomSteps(size, seed * 7919u + static_cast<unsigned>(size)), "rb");
        }
    }
}

// Binary files have no C library buffer under the read span: what Write
// took is in the file before any Flush, a piece at a time.
TEST_F(FileBufferTest, BinaryWritesReachTheFileAtOnce) {
    // Starts from an empty file so the file holds exactly what Write passed.
    WriteHost("W.BIN", {});
    std::unique_ptr<platform::File> file(dos->Open("C:\\W.BIN", "wb"));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Write("abc", 3), 3u);
    // Checked with no Flush or close between the write and the read of the host file.
    EXPECT_EQ(HostBytes("W.BIN"), "abc");
    // A second, larger write must also be in the file at once, after the first three bytes.
    std::vector<uint8_t> piece = RandomBytes(0x8000, 5);
    ASSERT_EQ(file->Write(piece.data(), piece.size()), piece.size());
    EXPECT_EQ(HostBytes("W.BIN"), "abc" + std::string(piece.begin(), piece.end()));
}

// Text mode reads unbuffered through the stream, which drops the carriage
// return of each CR LF pair: positions stay those of the file.
TEST_F(FileBufferTest, TextModePositionsAreTheFiles) {
    WriteHost("T.TXT", {'a', '\r', '\n', 'b', '\r', '\n', 'c'});
    std::unique_ptr<platform::File> file(dos->Open("C:\\T.TXT", "r"));
    ASSERT_NE(file, nullptr);
    // File bytes are a CR LF b CR LF c; reading 'a' then the line end takes three file bytes, so
    // Tell gives 3, not 2.
    EXPECT_EQ(file->GetByte(), 'a');
    EXPECT_EQ(file->GetByte(), '\n');
    EXPECT_EQ(file->Tell(), 3);
    char line[8];
    ASSERT_TRUE(file->ReadLine(line, sizeof line));
    EXPECT_STREQ(line, "b\n");
    // ReadLine takes b, CR and LF, reaching file position 6.
    EXPECT_EQ(file->Tell(), 6);
    // Position 1 is the CR of the first pair, which the stream drops, so the next byte read is the
    // LF.
    ASSERT_TRUE(file->Seek(1, platform::SeekFrom::Start));
    EXPECT_EQ(file->GetByte(), '\n');
}

} // namespace
