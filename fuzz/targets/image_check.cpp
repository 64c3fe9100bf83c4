// The three image checks over an arbitrary package on the DOS layer. The
// first input bytes pick the model name, where the minimum comes from and
// the minimum itself; the rest is the package. Each check is compared with
// its own rule over the "$CN1368$" candidates of the bytes, and where the
// rules agree (one candidate, a name equal without trimming, the minimum
// taken from the block itself and a version that the whole-version rule and
// the part-by-part rule judge alike) the three give the same verdict.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/ImageCheck.h"
#include "firmware/FirmwareInfoBlock.h"
#include "support/DosRig.h"
#include "support/FuzzSupport.h"

namespace {

constexpr const char* kModels[] = {"DEMO-B450M", "demo-b450m", " DEMO-B450M\t", "X", ""};

std::string Upper(std::string s) {
    for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return s;
}

std::string Trimmed(const std::string& s) {
    size_t a = 0;
    size_t b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

struct Candidate {
    std::string name; // up to the first zero, at most 32 characters
    uint8_t major, minor, minMajor, minMinor;
};

std::vector<Candidate> Candidates(const std::vector<uint8_t>& bytes) {
    std::vector<Candidate> found;
    for (size_t i = 0; i + FirmwareInfoBlock::kBytes <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, "$CN1368$", 8) != 0) continue;
        const char* name = reinterpret_cast<const char*>(bytes.data() + i + 10);
        Candidate c;
        c.name = std::string(name, strnlen(name, 32));
        c.major = bytes[i + 43];
        c.minor = bytes[i + 44];
        c.minMajor = bytes[i + 55];
        c.minMinor = bytes[i + 56];
        found.push_back(c);
    }
    return found;
}

int16_t Lexical(unsigned major, unsigned minor, unsigned minMajor, unsigned minMinor) {
    return (major > minMajor || (major == minMajor && minor >= minMinor)) ? 0 : 1;
}

int16_t EachField(unsigned major, unsigned minor, unsigned minMajor, unsigned minMinor) {
    return (major < minMajor || minor < minMinor) ? 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DosRig rig;
    rig.Reset();
    FuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const uint8_t givenMajor = in.Byte();
    const uint8_t givenMinor = in.Byte();
    const std::vector<uint8_t> bytes = in.Rest();
    const std::vector<Candidate> candidates = Candidates(bytes);

    const std::string model = kModels[choice % 5];
    const bool ownMinimum = (choice & 0x80) != 0 && !candidates.empty();
    const uint16_t minMajor = ownMinimum ? candidates.front().minMajor : givenMajor;
    const uint16_t minMinor = ownMinimum ? candidates.front().minMinor : givenMinor;
    const String modelText(model.c_str());

    WriteFuzzFile(FuzzFolder() / "PKG.BIN", bytes.data(), bytes.size());
    std::unique_ptr<platform::File> file(rig.dos->Open("C:\\PKG.BIN", "rb"));
    FUZZ_CHECK(file != nullptr, "the package opens");

    const int16_t whole = CheckImage(*file, minMajor, minMinor, modelText);
    const int16_t verbose = CheckImageVerbose(*file, minMajor, minMinor, modelText);
    const int16_t buffer = CheckImageInBuffer(bytes.empty() ? reinterpret_cast<const uint8_t*>("") : bytes.data(),
                                              static_cast<uint32_t>(bytes.size()), modelText);

    // CheckImage: the last block named like the model (not trimmed) decides.
    int16_t expectWhole = ImageOtherModel;
    for (const Candidate& c : candidates) {
        if (Upper(c.name) == Upper(model)) expectWhole = Lexical(c.major, c.minor, minMajor, minMinor);
    }
    FUZZ_CHECK(whole == expectWhole,
               "CheckImage gave " + std::to_string(whole) + ", expected " + std::to_string(expectWhole));

    // CheckImageVerbose: the first block alone, trimmed or not.
    int16_t expectVerbose = ImageOtherModel;
    if (!candidates.empty()) {
        const Candidate& c = candidates.front();
        if (Trimmed(Upper(c.name)) == Trimmed(Upper(model)) || Upper(c.name) == Upper(model)) {
            expectVerbose = Lexical(c.major, c.minor, minMajor, minMinor);
        }
    }
    FUZZ_CHECK(verbose == expectVerbose,
               "CheckImageVerbose gave " + std::to_string(verbose) + ", expected " + std::to_string(expectVerbose));

    // CheckImageInBuffer: the first block named like the model (trimmed),
    // each version part judged against the block's own minimum for it.
    const Candidate* named = nullptr;
    for (const Candidate& c : candidates) {
        if (Trimmed(Upper(c.name)) == Trimmed(Upper(model))) {
            named = &c;
            break;
        }
    }
    const int16_t expectBuffer =
        named == nullptr ? ImageOtherModel : EachField(named->major, named->minor, named->minMajor, named->minMinor);
    FUZZ_CHECK(buffer == expectBuffer,
               "CheckImageInBuffer gave " + std::to_string(buffer) + ", expected " + std::to_string(expectBuffer));
    FUZZ_CHECK(CheckImageInBuffer(nullptr, 64, modelText) == ImageNoBuffer, "no buffer");

    // Where the rules agree, one verdict.
    if (candidates.size() == 1 && ownMinimum && Upper(candidates.front().name) == Upper(model) &&
        Lexical(candidates.front().major, candidates.front().minor, minMajor, minMinor) ==
            EachField(candidates.front().major, candidates.front().minor, minMajor, minMinor)) {
        FUZZ_CHECK(whole == verbose && verbose == buffer, "the three checks disagree");
    }
    return 0;
}
