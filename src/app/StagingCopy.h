#pragma once
// The staging copy: writes "DOSROM" next to the package, either the package
// byte for byte (the tool's own file, whose Place_Offset record is searched
// first) or, for a named image, the image wrapped in a Place_Offset record
// (ImageOffset 24) and a PackageTrailer.
#include <cstdint>

#include "app/PlaceOffset.h"
#include "text/String.h"

namespace platform {
class File;
}

// The part of the package path before its last backslash, then "\DOSROM".
String StagingPathFor(const String& packagePath);

// record comes in holding the tool's own record and goes out holding the
// record whose ImageOffset the flash request carries; stagingPath receives
// the staging file's path. The copy is written to a new file that the DOS
// layer names uniquely in the staging file's folder and renamed to the
// staging path once complete. On failure
// the reason is printed (always), the temporary file is removed and an
// existing staging file is left as it was.
bool StagingCopy(platform::File& package, uint32_t length, const String& packagePath, bool namedImage,
                 PlaceOffsetRecord& record, String& stagingPath);
