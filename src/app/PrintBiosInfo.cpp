/*
 * Prints the running firmware's identity and the profile version as labelled white lines.
 */
#include "app/PrintBiosInfo.h"

#include "app/ConsoleManipulators.h"
#include "base/Console.h"
#include "base/Create.h"
#include "base/OutStream.h"
#include "firmware/FirmwareInfo.h"
#include "records/ProfileStore.h"
#include "text/String.h"

namespace {

void PrintLine(const char* label, const String& value) {
    Console() << SetColour(ColourWhite) << label << value.Text() << SetColour(ColourNormal) << Endl;
}

} // namespace

void PrintBiosInfo() {
    // Create yields nullptr when memory is exhausted; the version then reads 0x00, and Destroy
    // accepts nullptr.
    ProfileStore* store = Create<ProfileStore>();
    // At least two hexadecimal digits are printed, so 5 gives 0x05.
    String version = String::Format("0x%02X", store != nullptr ? store->ProfileVersion() : 0u);
    // Without the firmware information the values are empty.
    String model, biosVersion, date;
    if (TheFirmwareInfo != nullptr) {
        model = TheFirmwareInfo->ModelNoDots;
        biosVersion = TheFirmwareInfo->VersionText;
        date = TheFirmwareInfo->DateText;
    }
    PrintLine("Model           : ", model);
    PrintLine("BIOS Version    : ", biosVersion);
    PrintLine("BIOS Date       : ", date);
    PrintLine("Profile Version : ", version);
    PrintLine("Model           : ", model);
    Console() << Endl;
    Destroy(store);
}
