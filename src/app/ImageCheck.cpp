/*
 * Decides whether an update image carries a block for the given model whose version is acceptable,
 * reading either a file or memory. The file variants step through NextImageBlock and judge by the
 * caller's minimum. The memory variant scans every offset itself and judges by the minimum stored
 * in the matched block.
 */
#include "app/ImageCheck.h"

#include <cstring>

#include "app/ImageBlockScan.h"
#include "base/Console.h"
#include "base/OutStream.h"
#include "firmware/FirmwareInfoBlock.h"
#include "platform/Dos.h"

int16_t CheckImage(platform::File& file, uint16_t minMajor, uint16_t minMinor, const String& model) {
    // Stays ImageOtherModel unless some block's name matches; each later match overwrites the
    // verdict.
    int16_t result = ImageOtherModel;
    file.Seek(0, platform::SeekFrom::Start);
    uint8_t bytes[FirmwareInfoBlock::kBytes];
    while (NextImageBlock(file, bytes)) {
        FirmwareInfoBlock block = FirmwareInfoBlock::FromBytes(bytes);
        if (IsSameModel(block, model)) {
            result = VersionRule(block.MajorVersion, block.MinorVersion, minMajor, minMinor);
        }
    }
    return result;
}

int16_t CheckImageVerbose(platform::File& file, uint16_t minMajor, uint16_t minMinor, const String& model) {
    file.Seek(0, platform::SeekFrom::Start);
    Console() << "Program is finding ModelName..." << Endl;
    uint8_t bytes[FirmwareInfoBlock::kBytes];
    // An image without any complete block counts as another model.
    if (!NextImageBlock(file, bytes)) return ImageOtherModel;
    FirmwareInfoBlock block = FirmwareInfoBlock::FromBytes(bytes);
    // The names are printed only on a trimmed match; a block naming another model ends the check
    // here.
    if (IsSameModelTrimmed(block, model)) {
        Console() << "CurrentModelName = " << model.Text() << Endl;
        Console() << "ROMModelName = " << BlockModelName(block).Text() << Endl;
    } else if (!IsSameModel(block, model)) {
        return ImageOtherModel;
    }
    unsigned major = block.MajorVersion;
    unsigned minor = block.MinorVersion;
    Console() << "ProjectMajorVersion = " << major << ", ProjectMinorVersion = " << minor << Endl;
    Console() << "CurBIOSMinMajor = " << minMajor << ", CurBIOSMinMinor = " << minMinor << Endl;
    return VersionRule(major, minor, minMajor, minMinor);
}

int16_t CheckImageInBuffer(const uint8_t* bytes, uint32_t length, const String& model) {
    if (bytes == nullptr) return ImageNoBuffer;
    const char* signature = FirmwareInfoBlock::kSignature;
    // The length test comes first so that length - kBytes cannot wrap below zero; with 100 bytes
    // and a 64-byte block, offsets 0 to 36 are tried.
    for (uint32_t i = 0; length >= FirmwareInfoBlock::kBytes && i <= length - FirmwareInfoBlock::kBytes; ++i) {
        if (std::memcmp(bytes + i, signature, FirmwareInfoBlock::kSignatureLength) != 0) continue;
        FirmwareInfoBlock block = FirmwareInfoBlock::FromBytes(bytes + i);
        if (IsSameModelTrimmed(block, model)) {
            // Each part against its own minimum: a block 3.00 whose minimum
            // is 2.14 is below it in the minor part.
            const bool belowMinimum = block.MajorVersion < block.MinMajor || block.MinorVersion < block.MinMinor;
            return belowMinimum ? ImageTooOld : ImageAccepted;
        }
    }
    return ImageOtherModel;
}
