/*
 * Tells whether a run's results are already in place without running the tool. FindStagedState
 * plans the staging with PlanStaging and compares DOSROM with what would be written through
 * CompareStagingFile. It then builds the expected flash request data with ExpectedFlashRequest and
 * compares it with what the board holds. The file checks read one stream in order, so each
 * comparison goes on where the last one stopped.
 */
#include "AlreadyStaged.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "app/ArgList.h"
#include "app/FlashRequest.h"
#include "app/PlaceOffset.h"
#include "app/RunOptions.h"
#include "host/staged/ByteFields.h"
#include "host/staged/PackageBytes.h"

namespace tolvexlinux {

namespace {

constexpr size_t kPiece = 1 << 16;

// Reads exactly `size` bytes of `file` into `into`; false at a short read.
bool ReadExactly(std::ifstream& file, std::vector<char>& into, size_t size) {
    into.resize(size);
    file.read(into.data(), static_cast<std::streamsize>(size));
    // A gcount below size means the file ended first, so a shorter file never compares equal.
    return static_cast<size_t>(file.gcount()) == size;
}

// Whether `staging` goes on with the bytes of `part`.
bool SameBytes(std::ifstream& staging, const std::vector<uint8_t>& part) {
    std::vector<char> got;
    return ReadExactly(staging, got, part.size()) && std::memcmp(got.data(), part.data(), part.size()) == 0;
}

// Whether `staging` goes on with the whole content of the file at `path`.
bool SameFile(std::ifstream& staging, const std::string& path) {
    std::ifstream part(path, std::ios::binary);
    if (!part) return false;
    std::vector<char> want(kPiece);
    std::vector<char> got;
    // The package is read in 64 KiB pieces and staging must match each piece in turn; a final
    // empty read compares zero bytes and passes. Bytes left over in staging go unseen here, so the
    // caller compares sizes first.
    while (part) {
        part.read(want.data(), static_cast<std::streamsize>(want.size()));
        const size_t n = static_cast<size_t>(part.gcount());
        if (!ReadExactly(staging, got, n) || std::memcmp(got.data(), want.data(), n) != 0) return false;
    }
    return !part.bad();
}

std::vector<uint8_t> NamedImageRecord() {
    PlaceOffsetRecord record = OwnPlaceOffsetRecord();
    // The image offset is the record's own size, so the image starts right after the record.
    record.SetImageOffset(PlaceOffsetRecord::Size);
    return std::vector<uint8_t>(record.Bytes, record.Bytes + PlaceOffsetRecord::Size);
}

// What DOSROM holds against what the tool would write.
std::string CompareStagingFile(const host::StagingPlan& plan, bool& inPlace) {
    inPlace = false;
    if (!plan.stagingBytes) return "not compared: the package cannot be read";
    // Opened at the end so that tellg gives the file size before any byte is compared.
    std::ifstream staging(*plan.stagingHost, std::ios::binary | std::ios::ate);
    if (!staging) return "absent";
    if (static_cast<uint64_t>(staging.tellg()) != *plan.stagingBytes) return "differs in size";
    staging.seekg(0);
    // For a named image the record, the package and the trailer must follow one another in that
    // order in the one stream; otherwise the file must be the package alone.
    const bool same = plan.namedImage
                          ? SameBytes(staging, NamedImageRecord()) && SameFile(staging, *plan.packageHost) &&
                                SameBytes(staging, staged::MakePackageTrailer(PlaceOffsetRecord::Size))
                          : SameFile(staging, *plan.packageHost);
    if (!same) return "differs";
    inPlace = true;
    return plan.namedImage ? "the named image in its record and trailer, byte for byte" : "the package byte for byte";
}

} // namespace

std::vector<uint8_t> ExpectedFlashRequest(const host::DosConfig& dos, const std::vector<std::string>& switches) {
    const host::StagingPlan plan = PlanStaging(dos, switches);
    if (!plan.stagingBytes) return {};
    // A named image sits right after its record, at the record's size; a package keeps the offset
    // stored at byte 8 of its own record.
    uint32_t imageOffset = PlaceOffsetRecord::Size;
    if (!plan.namedImage) {
        std::optional<staged::FoundRecord> record;
        try {
            // A package whose record cannot be read, whether through an exception or because none
            // is found, gives no expected request.
            record = staged::FindPlaceOffsetRecord(*plan.packageHost);
        } catch (const std::runtime_error&) {
            return {};
        }
        if (!record) return {};
        imageOffset = staged::GetU32(record->bytes, 8);
    }
    // The arguments are rebuilt as the program would receive them, its path first, so the switches
    // evaluate to the same flags as in a real run.
    std::vector<const char*> argv{dos.programPath.c_str()};
    for (const std::string& s : switches) argv.push_back(s.c_str());
    const ArgList args(static_cast<int>(argv.size()), argv.data());
    return BuildFlashRequest(String(plan.stagingDos.c_str()), FlashRequestFlags(EvaluateSwitches(args)), imageOffset);
}

StagedState FindStagedState(const host::DosConfig& dos, const std::vector<std::string>& switches,
                            staged::BoardView& board) {
    StagedState state;
    state.plan = PlanStaging(dos, switches);
    state.file = CompareStagingFile(state.plan, state.fileInPlace);
    const std::vector<uint8_t> want = ExpectedFlashRequest(dos, switches);
    const staged::RequestRead read = board.ReadRequest();
    // Absent and unreadable are reported even when no expected request could be built; only a
    // present request is compared byte for byte.
    if (read.kind == staged::RequestRead::Kind::Absent) {
        state.request = "absent";
    } else if (read.kind == staged::RequestRead::Kind::Unreadable) {
        state.request = "unreadable: " + read.why;
    } else if (want.empty()) {
        state.request = "not compared: the package cannot be read";
    } else if (read.data != want) {
        state.request = "differs";
    } else {
        state.requestInPlace = true;
        state.request = "the bytes this run would set";
    }
    return state;
}

} // namespace tolvexlinux
