#include "app/StagingCopy.h"

#include <memory>

#include "app/CopyLoop.h"
#include "app/PackageTrailer.h"
#include "base/Console.h"
#include "platform/Platform.h"

namespace {

constexpr uint32_t NamedImageOffset = PlaceOffsetRecord::Size;

// The copy is written under a temporary name in the staging file's folder
// and takes the staging name only once it is complete, so an existing
// staging file is never left holding a part of a copy.
String TemporaryPathFor(const String& stagingPath) { return String(stagingPath.Text()).Concat(".$$$"); }

std::unique_ptr<platform::File> CreateStagingFile(const String& stagingPath) {
    String temporary = TemporaryPathFor(stagingPath);
    std::unique_ptr<platform::File> file(platform::Current().dos->Open(temporary.Text(), "wb"));
    if (!file) Printf("Cannot create the staging file %s!\n", stagingPath.Text());
    return file;
}

// Closes the copy and gives it the staging name; when the copy failed, the
// temporary file goes and the staging file stays as it was.
bool FinishStagingFile(std::unique_ptr<platform::File> file, const String& stagingPath, CopyOutcome outcome) {
    if (outcome == CopyOutcome::Done && !file->Flush()) outcome = CopyOutcome::WriteFailed;
    file.reset();
    platform::Dos& dos = *platform::Current().dos;
    String temporary = TemporaryPathFor(stagingPath);
    if (outcome == CopyOutcome::Done) {
        if (dos.Rename(temporary.Text(), stagingPath.Text())) return true;
        // Something that is not a file (a folder) holds the staging name.
        Printf("Cannot create the staging file %s!\n", stagingPath.Text());
    } else if (outcome == CopyOutcome::NoMemory) {
        Printf("Not enough memory to copy the file!\n");
    } else {
        Printf("Cannot write the staging file %s!\n", stagingPath.Text());
    }
    dos.Remove(temporary.Text());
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
        Console() << "Could not find Place_Offset sturct !!" << Endl;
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
    // Replacing the staging file, or writing its temporary copy, would
    // destroy the package it is read from.
    String named(packagePath.Text());
    if (named.EqualsIgnoreCase(String(stagingPath.Text())) ||
        named.EqualsIgnoreCase(TemporaryPathFor(stagingPath))) {
        Printf("The staging file cannot replace the package %s!\n", packagePath.Text());
        return false;
    }
    if (namedImage) return StageNamedImage(package, length, stagingPath, record);
    return StageOwnPackage(package, length, stagingPath, record);
}
