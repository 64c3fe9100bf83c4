/*
 * Picks the package path: the program itself, a /ROM: value that contains a colon as given, or
 * that value inside the program's folder.
 */
#include "app/PackagePath.h"

#include <cstring>

String ChoosePackagePath(const String& programPath, bool romGiven, const String& romValue) {
    if (!romGiven) return String(programPath.Text());
    if (std::strchr(romValue.Text(), ':') != nullptr) return String(romValue.Text());
    String folder = programPath.BeforeLast("\\");
    return String(folder.Text()).Concat("\\").Concat(String(romValue.Text()));
}
