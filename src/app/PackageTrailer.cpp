/*
 * Builds the package trailer from its template and keeps its checksum byte in step with the offset
 * field.
 */
#include "app/PackageTrailer.h"

#include <cstring>

#include "base/LittleEndian.h"

const uint8_t TrailerTemplate[PackageTrailer::Size] = {
    '#', 'N', 'o', 'x', 'E', 'L', '1', '2', 0x01, PackageTrailer::Size,
};

uint32_t PackageTrailer::ImageOffset() const { return le::Get32(Bytes + 10); }

void PackageTrailer::SetImageOffset(uint32_t offset) {
    le::Put32(Bytes + 10, offset);
    // Any change to bytes 0 to 30 must be followed by this step, or the stored sum no longer
    // matches.
    Bytes[SumOffset] = ComputeSum();
}

uint8_t PackageTrailer::ComputeSum() const {
    uint8_t sum = 0;
    for (uint32_t i = 0; i < SumOffset; ++i) sum = static_cast<uint8_t>(sum + Bytes[i]);
    return sum;
}

PackageTrailer MakePackageTrailer(uint32_t imageOffset) {
    PackageTrailer trailer;
    std::memcpy(trailer.Bytes, TrailerTemplate, PackageTrailer::Size);
    trailer.SetImageOffset(imageOffset);
    return trailer;
}
