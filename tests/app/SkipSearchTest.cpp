// The block search and the Place_Offset search skip from '$' to '$' with
// File::SkipTo. They must find exactly what reading one byte at a time
// finds: the searches as they were before the skip are kept here word for
// word and run beside the current ones on generated files, over a file
// whose raw reads are cut short at several sizes (so that spans end
// anywhere), and one that reads unbuffered. Every result, every position
// and every raw call must be the same.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ImageBytes.h"
#include "app/ImageBlockScan.h"
#include "app/PlaceOffset.h"
#include "platform/Dos.h"

namespace {

// The searches before the skip, word for word.
bool OldNextImageBlock(platform::File& file, uint8_t (&bytes)[FirmwareInfoBlock::kBytes]) {
    const char* signature = FirmwareInfoBlock::kSignature;
    for (;;) {
        int byte = file.GetByte();
        if (byte < 0) return false;
        if (byte != signature[0]) continue;
        int next = file.GetByte();
        if (next < 0) return false;
        if (next != signature[1]) {
            // That byte may itself start a candidate.
            file.UngetByte();
            continue;
        }
        int32_t start = file.Tell() - 2;
        if (start < 0 || !file.Seek(start, platform::SeekFrom::Start)) return false;
        size_t got = file.Read(bytes, sizeof bytes);
        if (!file.Seek(start + 1, platform::SeekFrom::Start)) return false;
        // A signature within the last 63 bytes is no block: it has no
        // model name, version or checksum to judge.
        if (got == sizeof bytes && std::memcmp(bytes, signature, FirmwareInfoBlock::kSignatureLength) == 0) {
            return true;
        }
    }
}

bool OldFindPlaceOffset(platform::File& file, PlaceOffsetRecord& out) {
    if (!file.Seek(0, platform::SeekFrom::Start)) return false;
    // The bytes from the '$' under test on, read once each: a candidate
    // grows while it agrees with the magic, and after a miss the next '$'
    // already in it moves to the front. A file that ends before a record
    // is complete holds no later record either.
    const int first = OwnPlaceOffset[0];
    uint8_t candidate[PlaceOffsetRecord::Size];
    uint32_t held = 0;
    for (;;) {
        if (held == 0) {
            int byte = file.GetByte();
            if (byte < 0) return false;
            if (byte != first) continue;
            candidate[held++] = static_cast<uint8_t>(byte);
        }
        while (held < PlaceOffsetRecord::MagicSize && candidate[held - 1] == OwnPlaceOffset[held - 1]) {
            int byte = file.GetByte();
            if (byte < 0) return false;
            candidate[held++] = static_cast<uint8_t>(byte);
        }
        if (held == PlaceOffsetRecord::MagicSize && IsPlaceOffsetMagic(candidate)) {
            while (held < PlaceOffsetRecord::Size) {
                int byte = file.GetByte();
                if (byte < 0) return false;
                candidate[held++] = static_cast<uint8_t>(byte);
            }
            std::memcpy(out.Bytes, candidate, sizeof candidate);
            return true;
        }
        uint32_t next = 1;
        while (next < held && candidate[next] != first) ++next;
        held -= next;
        std::memmove(candidate, candidate + next, held);
    }
}

// A file in memory whose raw reads give at most `cut` bytes (0: all asked
// for), buffered or not, noting every raw call and its result.
class MemoryFile : public platform::File {
public:
    MemoryFile(const std::vector<uint8_t>& bytes, size_t cut, bool buffered)
        : bytes_(bytes), cut_(cut), buffered_(buffered) {}

    std::vector<std::string> calls;

protected:
    size_t RawRead(void* buffer, size_t count) override {
        size_t left = bytes_.size() - std::min(at_, bytes_.size());
        size_t got = std::min({count, left, cut_ == 0 ? count : cut_});
        if (got > 0) std::memcpy(buffer, bytes_.data() + at_, got);
        calls.push_back("read " + std::to_string(at_) + " " + std::to_string(count) + " " + std::to_string(got));
        at_ += got;
        return got;
    }
    size_t RawWrite(const void*, size_t) override { return 0; }
    bool RawSeek(int32_t offset, platform::SeekFrom from) override {
        int64_t base = from == platform::SeekFrom::Start     ? 0
                       : from == platform::SeekFrom::Current ? static_cast<int64_t>(at_)
                                                             : static_cast<int64_t>(bytes_.size());
        int64_t target = base + offset;
        calls.push_back("seek " + std::to_string(offset) + " " + std::to_string(static_cast<int>(from)));
        if (target < 0) return false;
        at_ = static_cast<size_t>(target);
        return true;
    }
    int32_t RawTell() override {
        calls.push_back("tell " + std::to_string(at_));
        return static_cast<int32_t>(at_);
    }
    bool RawFlush() override { return true; }
    bool PositionsCountBytes() const override { return buffered_; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t cut_;
    bool buffered_;
    size_t at_ = 0;
};

std::string Hex(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

using BlockSearch = bool (*)(platform::File&, uint8_t (&)[FirmwareInfoBlock::kBytes]);
using RecordSearch = bool (*)(platform::File&, PlaceOffsetRecord&);

// Every block the search gives with the position after it, then the raw
// calls it made.
std::vector<std::string> BlockRun(BlockSearch search, const std::vector<uint8_t>& bytes, size_t cut, bool buffered) {
    MemoryFile file(bytes, cut, buffered);
    std::vector<std::string> seen;
    uint8_t block[FirmwareInfoBlock::kBytes];
    while (search(file, block))
        seen.push_back("block " + Hex(block, sizeof block) + " at " + std::to_string(file.Tell()));
    seen.push_back("end at " + std::to_string(file.Tell()));
    seen.insert(seen.end(), file.calls.begin(), file.calls.end());
    return seen;
}

std::vector<std::string> RecordRun(RecordSearch search, const std::vector<uint8_t>& bytes, size_t cut, bool buffered) {
    MemoryFile file(bytes, cut, buffered);
    PlaceOffsetRecord record;
    bool found = search(file, record);
    std::vector<std::string> seen{(found ? "record " + Hex(record.Bytes, sizeof record.Bytes) : "none") + " at " +
                                  std::to_string(file.Tell())};
    seen.insert(seen.end(), file.calls.begin(), file.calls.end());
    return seen;
}

const char kBlockSignature[] = "$CN1368$";
const char kRecordMagic[] = "$OFFSET$";

// Files that meet the searches' corners: random bytes, small alphabets of
// the signatures' letters, runs of partial signatures, blocks and records
// overlapping one another, at the file's end and across a span's end.
std::vector<uint8_t> Generated(std::mt19937& random) {
    auto below = [&random](size_t n) { return n == 0 ? size_t(0) : static_cast<size_t>(random() % n); };
    // Mostly short files; some longer than a full span.
    size_t size = below(8) == 0 ? platform::File::kReadBuffer - 200 + below(600) : below(1500);
    std::vector<uint8_t> bytes(size);
    switch (below(4)) {
    case 0:
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        break;
    case 1: {
        static const std::string alphabets[] = {"$C", "$CN1368", "$OFSET", "$CN1368OFSET\0"};
        const std::string& letters = alphabets[below(4)];
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(letters[below(letters.size())]);
        break;
    }
    default: {
        // Partial and whole signatures, blocks and records in filler.
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        size_t pieces = below(40);
        for (size_t k = 0; k < pieces && size > 0; ++k) {
            std::vector<uint8_t> piece;
            const char* text = below(2) == 0 ? kBlockSignature : kRecordMagic;
            switch (below(4)) {
            case 0: piece.assign(text, text + 1 + below(8)); break;
            case 1:
                piece = InfoBlock("DEMO-B450M", static_cast<uint8_t>(random()), static_cast<uint8_t>(random()));
                break;
            case 2:
                piece.assign(kRecordMagic, kRecordMagic + 8);
                piece.resize(24, static_cast<uint8_t>(random()));
                break;
            default: piece.assign(text, text + 8); break;
            }
            // Anywhere, or near the end, or near a span's end.
            size_t at = below(3) == 0                                         ? size - std::min(size, below(70))
                        : below(3) == 0 && size > platform::File::kReadBuffer ? platform::File::kReadBuffer - below(70)
                                                                              : below(size);
            for (size_t i = 0; i < piece.size() && at + i < size; ++i) bytes[at + i] = piece[i];
        }
        break;
    }
    }
    return bytes;
}

TEST(SkipSearch, FindsWhatByteReadingFinds) {
    const size_t cuts[] = {1, 2, 3, 7, 63, 64, 65, 1000, 0};
    std::mt19937 random(27);
    int files = 0;
    int blocks = 0;
    int records = 0;
    for (; files < 1500; ++files) {
        std::vector<uint8_t> bytes = Generated(random);
        for (size_t cut : cuts) {
            // Long files only at the cuts that keep the test quick.
            if (bytes.size() > 4096 && cut != 0 && cut < 1000) continue;
            for (bool buffered : {true, false}) {
                if (!buffered && (cut != 0 || bytes.size() > 4096)) continue;
                SCOPED_TRACE("file " + std::to_string(files) + " of " + std::to_string(bytes.size()) +
                             " bytes, raw reads cut at " + std::to_string(cut) + (buffered ? "" : ", unbuffered"));
                std::vector<std::string> oldBlocks = BlockRun(OldNextImageBlock, bytes, cut, buffered);
                ASSERT_EQ(BlockRun(NextImageBlock, bytes, cut, buffered), oldBlocks);
                std::vector<std::string> oldRecord = RecordRun(OldFindPlaceOffset, bytes, cut, buffered);
                ASSERT_EQ(RecordRun(FindPlaceOffset, bytes, cut, buffered), oldRecord);
                if (cut == 0 && buffered) {
                    for (const std::string& line : oldBlocks) blocks += line.rfind("block ", 0) == 0;
                    records += oldRecord.front().rfind("record ", 0) == 0;
                }
            }
        }
    }
    // The files met both searches' finds often enough to mean something.
    EXPECT_GT(blocks, 1000);
    EXPECT_GT(records, 300);
}

} // namespace
