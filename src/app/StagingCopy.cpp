#include "app/StagingCopy.h"

#include <memory>

#include "app/CopyLoop.h"
#include "app/PackageTrailer.h"
#include "base/Console.h"
#include "platform/Platform.h"

namespace {

constexpr uint32_t NamedImageOffset = PlaceOffsetRecord::Size;

std::unique_ptr<platform::File> CreateStagingFile(const String& path) {
    std::unique_ptr<platform::File> file(platform::Current().dos->Open(path.Text(), "wb"));
    if (!file) Printf("Cannot create the staging file %s!\n", path.Text());
    return file;
}

// Closes the staging file; when the copy failed, reopens it empty so that
// no partial image is left under the staging name.
bool FinishStagingFile(std::unique_ptr<platform::File> file, const String& path, CopyOutcome outcome) {
    if (outcome == CopyOutcome::Done && !file->Flush()) outcome = CopyOutcome::WriteFailed;
    file.reset();
    if (outcome == CopyOutcome::Done) return true;
    if (outcome == CopyOutcome::NoMemory) {
        Printf("Not enough memory to copy the file!\n");
    } else {
        Printf("Cannot write the staging file %s!\n", path.Text());
    }
    delete platform::Current().dos->Open(path.Text(), "wb");
    return false;
}

CopyOutcome WriteAll(platform::File& file, const uint8_t* bytes, uint32_t count) {
    return file.Write(bytes, count) == count ? CopyOutcome::Done : CopyOutcome::WriteFailed;
}

bool StageNamedImage(platform::File& package, uint32_t length, const String& stagingPath,
                     PlaceOffsetRecord& record) {
    record.SetImageOffset(NamedImageOffset);
    PackageTrailer trailer = MakePackageTrailer(record.ImageOffset());
    std::unique_ptr<platform::File> staging = CreateStagingFile(stagingPath);
    if (!staging) return false;
    CopyOutcome outcome = WriteAll(*staging, record.Bytes, PlaceOffsetRecord::Size);
    if (outcome == CopyOutcome::Done) outcome = CopyPieces(package, length, *staging);
    if (outcome == CopyOutcome::Done) outcome = WriteAll(*staging, trailer.Bytes, PackageTrailer::Size);
    return FinishStagingFile(std::move(staging), stagingPath, outcome);
}

bool StageOwnPackage(platform::File& package, uint32_t length, const String& stagingPath,
                     PlaceOffsetRecord& record) {
    if (!FindPlaceOffset(package, record)) {
        Console() << "Could not find Place_Offset sturct !!" << std::endl;
        return false;
    }
    std::unique_ptr<platform::File> staging = CreateStagingFile(stagingPath);
    if (!staging) return false;
    CopyOutcome outcome = CopyPieces(package, length, *staging);
    return FinishStagingFile(std::move(staging), stagingPath, outcome);
}

} // namespace

String StagingPathFor(const String& packagePath) {
    String folder = packagePath.BeforeLast("\\");
    return String(folder.Text()).Concat("\\DOSROM");
}

bool StagingCopy(platform::File& package, uint32_t length, const String& packagePath, bool namedImage,
                 PlaceOffsetRecord& record, String& stagingPath) {
    stagingPath = StagingPathFor(packagePath);
    // Opening the staging file would empty the package it is read from.
    if (String(stagingPath.Text()).EqualsIgnoreCase(String(packagePath.Text()))) {
        Printf("The staging file cannot replace the package %s!\n", packagePath.Text());
        return false;
    }
    if (namedImage) return StageNamedImage(package, length, stagingPath, record);
    return StageOwnPackage(package, length, stagingPath, record);
}
