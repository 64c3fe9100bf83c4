/*
 * Derives display texts and version checks from fixed-size firmware block fields. Name fields are
 * read only up to their first NUL. Versions compare by major and then minor number.
 */
#include "host/staged/BlockTexts.h"

#include <cstdio>
#include <cstring>

namespace staged {

namespace {

// Reads up to the first NUL or the full field size, so a field with no terminator is still read in
// full.
std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

} // namespace

std::string ModelNoDots(const FirmwareInfoBlock& block) {
    std::string model = Field(block.ModelName, sizeof block.ModelName);
    size_t first = model.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // "  XY-1.. " becomes "XY-1"; a name of only blanks and tabs gives "" (checked above).
    model = model.substr(first, model.find_last_not_of(" \t") - first + 1);
    while (!model.empty() && model.back() == '.') model.pop_back();
    return model;
}

std::string VersionText(const FirmwareInfoBlock& block) {
    char text[32];
    // A Revison of '0' or 0 means no letter: 'P', 1, 5 gives "P1.05", and with 'B' it gives
    // "P1.05B".
    if (block.Revison == '0' || block.Revison == 0) {
        std::snprintf(text, sizeof text, "%c%u.%02u", block.PhaseCode, block.MajorVersion, block.MinorVersion);
    } else {
        std::snprintf(text, sizeof text, "%c%u.%02u%c", block.PhaseCode, block.MajorVersion, block.MinorVersion,
                      block.Revison);
    }
    return text;
}

std::string DateText(const FirmwareInfoBlock& block) {
    char text[32];
    // Year is printed as a signed 16-bit value; month and day get two digits, so 7 becomes "07".
    std::snprintf(text, sizeof text, "%d/%02u/%02u", static_cast<int16_t>(block.Year), block.Month, block.Day);
    return text;
}

std::string MinimumText(const FirmwareInfoBlock& block) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%02u", block.MinMajor, block.MinMinor);
    return text;
}

bool IsForModel(const FirmwareInfoBlock& image, const std::string& runningModel) {
    // Only the running model is cut to 32 characters; trailing blanks in the image field make the
    // names differ.
    return Upper(Field(image.ModelName, sizeof image.ModelName)) == Upper(runningModel.substr(0, 32));
}

bool MeetsMinimum(const FirmwareInfoBlock& image, const FirmwareInfoBlock& running) {
    // The image is checked against the running firmware's minimum, not its version. With a minimum
    // of 1.10, an image at 1.09 fails, while 1.10 and 2.00 pass.
    return image.MajorVersion > running.MinMajor ||
           (image.MajorVersion == running.MinMajor && image.MinorVersion >= running.MinMinor);
}

int CompareVersions(const FirmwareInfoBlock& image, const FirmwareInfoBlock& running) {
    // The revision letter plays no part, so P1.05 and P1.05B compare equal.
    if (image.MajorVersion != running.MajorVersion) return image.MajorVersion < running.MajorVersion ? -1 : 1;
    if (image.MinorVersion != running.MinorVersion) return image.MinorVersion < running.MinorVersion ? -1 : 1;
    return 0;
}

} // namespace staged
