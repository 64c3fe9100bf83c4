/*
 * Locates firmware information blocks in a file by their signature and compares a block's model
 * name and version with the caller's. NextImageBlock leaves the file positioned for the next call,
 * so callers seek to the start once and then loop.
 */
#include "app/ImageBlockScan.h"

#include <cstring>

#include "platform/Dos.h"

namespace {

String UpperCased(const String& text) { return String(String(text.Text()).ToUpper().Text()); }

bool SameText(const String& a, const String& b) { return std::strcmp(a.Text(), b.Text()) == 0; }

// The model is cut to the length of a block name and then at its first zero byte, so both sides of
// a comparison have the same shape.
String ModelArgument(const String& model) {
    return String(String(model.Text(), FirmwareInfoBlock::kModelNameLength).Text());
}

} // namespace

bool NextImageBlock(platform::File& file, uint8_t (&bytes)[FirmwareInfoBlock::kBytes]) {
    const char* signature = FirmwareInfoBlock::kSignature;
    for (;;) {
        if (file.SkipTo(static_cast<uint8_t>(signature[0])) < 0) return false;
        int next = file.GetByte();
        if (next < 0) return false;
        if (next != signature[1]) {
            // That byte may itself start a candidate.
            file.UngetByte();
            continue;
        }
        // Two bytes were read past the '$': with the '$' at offset 100, Tell gives 102 and start
        // is 100.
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

String BlockModelName(const FirmwareInfoBlock& block) {
    return String(String(block.ModelName, FirmwareInfoBlock::kModelNameLength).Text());
}

bool IsSameModel(const FirmwareInfoBlock& block, const String& model) {
    return SameText(UpperCased(BlockModelName(block)), UpperCased(ModelArgument(model)));
}

bool IsSameModelTrimmed(const FirmwareInfoBlock& block, const String& model) {
    return SameText(UpperCased(BlockModelName(block)).Trim(), UpperCased(ModelArgument(model)).Trim());
}

// The major part decides first, and the minor part matters only on equal majors: 4.0 against a
// minimum of 3.9 gives 0, and 3.4 against 3.5 gives 1.
int16_t VersionRule(uint16_t major, uint16_t minor, uint16_t minMajor, uint16_t minMinor) {
    if (major > minMajor || (major == minMajor && minor >= minMinor)) return 0;
    return 1;
}
