#include "app/StagingCopy.h"

#include <cstring>
#include <memory>

#include "app/CopyLoop.h"
#include "app/PackageTrailer.h"
#include "base/Console.h"
#include "platform/Platform.h"

namespace {

constexpr uint32_t NamedImageOffset = PlaceOffsetRecord::Size;

// The copy is written to a new file of its own in the staging file's
// folder, under a name the DOS layer makes unique (two runs staging into one
// folder never share it), and takes the staging name only once it is
// complete, so an existing staging file is never left holding a part of a
// copy.
struct TemporaryCopy {
    std::unique_ptr<platform::File> file;
    std::unique_ptr<char[]> path;
};

TemporaryCopy CreateStagingFile(const String& stagingPath) {
    String folder = String(stagingPath.BeforeLast("\\").Text()).Concat("\\");
    size_t size = static_cast<size_t>(folder.TextLength()) + 13;
    TemporaryCopy copy;
    copy.path.reset(new char[size]);
    std::memcpy(copy.path.get(), folder.Text(), static_cast<size_t>(folder.TextLength()) + 1);
    copy.file.reset(platform::Current().dos->CreateUnique(copy.path.get(), size));
    if (!copy.file) Printf("Cannot create the staging file %s!\n", stagingPath.Text());
    return copy;
}

// Closes the copy and gives it the staging name; when the copy failed, the
// temporary file goes and the staging file stays as it was.
bool FinishStagingFile(TemporaryCopy copy, const String& stagingPath, CopyOutcome outcome) {
    if (outcome == CopyOutcome::Done && !copy.file->Flush()) outcome = CopyOutcome::WriteFailed;
    copy.file.reset();
    platform::Dos& dos = *platform::Current().dos;
    if (outcome == CopyOutcome::Done) {
        if (dos.Rename(copy.path.get(), stagingPath.Text())) return true;
        // Something that is not a file (a folder) holds the staging name.
        Printf("Cannot create the staging file %s!\n", stagingPath.Text());
    } else if (outcome == CopyOutcome::NoMemory) {
        Printf("Not enough memory to copy the file!\n");
    } else {
        Printf("Cannot write the staging file %s!\n", stagingPath.Text());
    }
    dos.Remove(copy.path.get());
    return false;
}

CopyOutcome WriteAll(platform::File& file, const uint8_t* bytes, uint32_t count) {
    return file.Write(bytes, count) == count ? CopyOutcome::Done : CopyOutcome::WriteFailed;
}

bool StageNamedImage(platform::File& package, uint32_t length, const String& stagingPath, PlaceOffsetRecord& record) {
    record.SetImageOffset(NamedImageOffset);
    PackageTrailer trailer = MakePackageTrailer(record.ImageOffset());
    TemporaryCopy staging = CreateStagingFile(stagingPath);
    if (!staging.file) return false;
    CopyOutcome outcome = WriteAll(*staging.file, record.Bytes, PlaceOffsetRecord::Size);
    if (outcome == CopyOutcome::Done) outcome = CopyPieces(package, length, *staging.file);
    if (outcome == CopyOutcome::Done) outcome = WriteAll(*staging.file, trailer.Bytes, PackageTrailer::Size);
    return FinishStagingFile(std::move(staging), stagingPath, outcome);
}

bool StageOwnPackage(platform::File& package, uint32_t length, const String& stagingPath, PlaceOffsetRecord& record) {
    if (!FindPlaceOffset(package, record)) {
        Console() << "Could not find Place_Offset sturct !!" << Endl;
        return false;
    }
    TemporaryCopy staging = CreateStagingFile(stagingPath);
    if (!staging.file) return false;
    CopyOutcome outcome = CopyPieces(package, length, *staging.file);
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
    // Replacing the staging file would destroy the package it is read from.
    String named(packagePath.Text());
    if (named.EqualsIgnoreCase(String(stagingPath.Text()))) {
        Printf("The staging file cannot replace the package %s!\n", packagePath.Text());
        return false;
    }
    if (namedImage) return StageNamedImage(package, length, stagingPath, record);
    return StageOwnPackage(package, length, stagingPath, record);
}
