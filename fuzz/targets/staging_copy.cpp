// The Place_Offset search and the staging copy of an arbitrary package on
// the DOS layer. The first input byte picks the mode and whether the length
// handed over runs past the file's end; the rest is the package. Own
// package: the search finds the first record in the file (the same one as
// the search over memory), and the staging file is exactly the package (a
// length past the end gives zero bytes there), or there is no staging file
// when there is no record. Named image: the staging file is the tool's own
// record with ImageOffset 24, the image, and a trailer for offset 24.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/PackageTrailer.h"
#include "app/PlaceOffset.h"
#include "app/StagingCopy.h"
#include "support/DosRig.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DosRig rig;
    static const bool made = std::filesystem::create_directories(FuzzFolder() / "PKG");
    (void)made;
    rig.Reset();
    FuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const bool namedImage = (choice & 1) != 0;
    const uint32_t extra = (choice & 2) != 0 ? in.Byte() : 0;
    const std::vector<uint8_t> bytes = in.Rest();
    const std::filesystem::path staging = FuzzFolder() / "PKG" / "DOSROM";
    std::filesystem::remove(staging);
    WriteFuzzFile(FuzzFolder() / "PKG" / "TOLVEX.EXE", bytes.data(), bytes.size());
    std::unique_ptr<platform::File> package(rig.dos->Open("C:\\PKG\\TOLVEX.EXE", "rb"));
    FUZZ_CHECK(package != nullptr, "the package opens");
    const uint32_t length = static_cast<uint32_t>(bytes.size()) + extra;

    // The first record in the bytes, by the tool's own magic.
    const PlaceOffsetRecord own = OwnPlaceOffsetRecord();
    size_t first = bytes.size();
    for (size_t i = 0; i + PlaceOffsetRecord::Size <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, own.Bytes, PlaceOffsetRecord::MagicSize) == 0) {
            first = i;
            break;
        }
    }
    const bool hasRecord = first < bytes.size();

    PlaceOffsetRecord searched;
    FUZZ_CHECK(FindPlaceOffset(*package, searched) == hasRecord,
               "FindPlaceOffset finds a record exactly when one is there");
    PlaceOffsetRecord inMemory;
    FUZZ_CHECK(FindPlaceOffsetInBuffer(bytes.empty() ? own.Bytes : bytes.data(), static_cast<uint32_t>(bytes.size()),
                                       inMemory) == hasRecord,
               "FindPlaceOffsetInBuffer agrees");
    if (hasRecord) {
        FUZZ_CHECK(std::memcmp(searched.Bytes, bytes.data() + first, PlaceOffsetRecord::Size) == 0, "the first record");
        FUZZ_CHECK(std::memcmp(inMemory.Bytes, searched.Bytes, PlaceOffsetRecord::Size) == 0, "the same record");
    }

    PlaceOffsetRecord record = own;
    String stagingPath;
    const bool staged = StagingCopy(*package, length, String("C:\\PKG\\TOLVEX.EXE"), namedImage, record, stagingPath);
    FUZZ_CHECK(std::strcmp(stagingPath.Text(), "C:\\PKG\\DOSROM") == 0, "staging path");
    std::vector<uint8_t> expected(bytes);
    expected.resize(length, 0);
    if (namedImage) {
        FUZZ_CHECK(staged, "a named image is always staged");
        FUZZ_CHECK(record.ImageOffset() == 24, "the named image's offset");
        std::vector<uint8_t> wrapped(own.Bytes, own.Bytes + PlaceOffsetRecord::Size);
        wrapped[8] = 24;
        wrapped[9] = wrapped[10] = wrapped[11] = 0;
        wrapped.insert(wrapped.end(), expected.begin(), expected.end());
        uint8_t trailer[PackageTrailer::Size];
        std::memcpy(trailer, TrailerTemplate, sizeof trailer);
        trailer[10] = 24;
        uint8_t sum = 0;
        for (uint32_t i = 0; i < PackageTrailer::SumOffset; ++i) sum = static_cast<uint8_t>(sum + trailer[i]);
        trailer[PackageTrailer::SumOffset] = sum;
        FUZZ_CHECK(trailer[8] == 0x01 && trailer[9] == 0x20, "the trailer template");
        wrapped.insert(wrapped.end(), trailer, trailer + sizeof trailer);
        FUZZ_CHECK(ReadFuzzFile(staging) == wrapped, "record + image + trailer");
    } else if (hasRecord) {
        FUZZ_CHECK(staged, "a package with a record is staged");
        FUZZ_CHECK(std::memcmp(record.Bytes, bytes.data() + first, PlaceOffsetRecord::Size) == 0,
                   "the record passed on");
        FUZZ_CHECK(ReadFuzzFile(staging) == expected, "the package byte for byte");
    } else {
        FUZZ_CHECK(!staged, "no record, no staging");
        FUZZ_CHECK(!std::filesystem::exists(staging), "no staging file without a record");
    }
    return 0;
}
