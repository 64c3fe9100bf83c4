/*
 * Prints the stage-check tool's usage lines in white.
 */
#include "app/PrintStageCheckUsage.h"

#include "app/ConsoleManipulators.h"
#include "base/Console.h"
#include "base/OutStream.h"

namespace {

const char* const kUsageLines[] = {
    "Pellam <action> <target> <option>",
    "    action : Enter | Exit | Add | Report",
    "    target : Passing | Stage | Patch | Event",
    "    target : Passing | Stage | Patch | Event",
    "    option : Code=#",
    "# Auto generate report (Pellam.log)",
};

} // namespace

void PrintStageCheckUsage() {
    for (const char* line : kUsageLines) {
        // The colour is reset on every line, so each end of line and any later output use the
        // normal colour.
        Console() << SetColour(ColourWhite) << line << SetColour(ColourNormal) << Endl;
    }
}
