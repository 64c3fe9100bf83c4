/*
 * Drives a run from the command line to a staged update through program-wide objects created in a
 * fixed order: arguments, hardware access, ConsoleStream, firmware information, then variable
 * services. Each failing step returns through EndWith or EndOutOfMemory, which release whatever
 * exists, and CleanupOnUnwind releases them when the run ends from below. The package is checked
 * against the firmware's model and minimum version, copied to its staging place, and then named in
 * the flash request variable before the optional restart.
 */
#include "app/Entry.h"

#include <memory>
#include <vector>

#include "app/ArgList.h"
#include "app/ConsoleManipulators.h"
#include "app/ConsoleStream.h"
#include "app/FlashRequest.h"
#include "app/ImageCheck.h"
#include "app/PackagePath.h"
#include "app/PlaceOffset.h"
#include "app/RunOptions.h"
#include "app/StagingCopy.h"
#include "app/Usage.h"
#include "base/Console.h"
#include "base/Create.h"
#include "firmware/FirmwareInfo.h"
#include "firmware/VariableServices.h"
#include "hw/HardwareAccess.h"
#include "platform/Platform.h"
#include "text/String.h"

namespace {

constexpr uint16_t ColourAdapterStatusPort = 0x3DA;
constexpr uint16_t WarmBootFlag = 0x1234;
constexpr int StatusFailure = 1;
constexpr int StatusDone = 0;

// A run ended from below (a processor fault unwinding through the entry)
// still releases the program objects and gives the console stream its
// buffer back; after a regular end there is nothing left to release.
struct CleanupOnUnwind {
    ~CleanupOnUnwind() { Cleanup(); }
};

// Every exit after the start goes through here, so the program objects are released before the
// status is returned.
int EndWith(int status) {
    Cleanup();
    return status;
}

// A program object that could not be created: memory is exhausted.
int EndOutOfMemory() {
    // Printed before Cleanup, so it still goes through the ConsoleStream when one exists.
    Printf("Not enough memory!\n");
    return EndWith(StatusFailure);
}

String ProgramPath(int argc, char** argv) {
    // Falls back to DOS's own program path when argv gives none.
    if (argc >= 1 && argv != nullptr && argv[0] != nullptr) return String(argv[0]);
    return String(platform::Current().dos->ProgramPath());
}

void PrintBanner() {
    Console() << SetColour(ColourYellow) << "Tolvex "
              << "v1.0.24" << SetColour(ColourNormal);
    Printf("\n\r");
}

// The package's length: the position at its end.
bool TakeLength(platform::File& package, uint32_t& length) {
    // A failed seek or a negative position counts as no length, and the run then ends.
    if (!package.Seek(0, platform::SeekFrom::End)) return false;
    int32_t end = package.Tell();
    if (end < 0) return false;
    length = static_cast<uint32_t>(end);
    return true;
}

} // namespace

void Cleanup() {
    // Each pointer is emptied right after its object is destroyed, so a later call finds only
    // empty pointers.
    Destroy(TheArgList);
    TheArgList = nullptr;
    Destroy(TheVariables);
    TheVariables = nullptr;
    Destroy(TheFirmwareInfo);
    TheFirmwareInfo = nullptr;
    Destroy(TheHardware);
    TheHardware = nullptr;
    // The ConsoleStream goes last, so the console keeps this buffer while the other objects are
    // released.
    Destroy(TheConsoleStream);
    TheConsoleStream = nullptr;
}

int ToolMain(int argc, char** argv) {
    // The pointers are emptied before the guard exists, so a Cleanup from an early unwind never
    // sees a value left by an earlier run.
    TheArgList = nullptr;
    TheHardware = nullptr;
    TheConsoleStream = nullptr;
    TheFirmwareInfo = nullptr;
    TheVariables = nullptr;
    CleanupOnUnwind cleanupOnUnwind;

    TheArgList = Create<ArgList>(argc, argv);
    if (TheArgList == nullptr) return EndOutOfMemory();
    // The switches are read before any hardware is touched, so /? ends the run with only the
    // argument list created.
    const RunOptions options = EvaluateSwitches(*TheArgList);
    if (options.Usage) {
        PrintUsage();
        return EndWith(StatusFailure);
    }

    TheHardware = Create<HardwareAccess>();
    if (TheHardware == nullptr) return EndOutOfMemory();
    // Hardware access comes first because the adapter probe needs it; a read of 0xFF leaves
    // TheConsoleStream null, so the manipulators change nothing and output stays plain.
    if (TheHardware->InPort8(ColourAdapterStatusPort) != 0xFF) {
        TheConsoleStream = Create<ConsoleStream>();
        if (TheConsoleStream == nullptr) return EndOutOfMemory();
    }
    // The banner follows the ConsoleStream so it can appear in colour.
    if (!options.Silent) PrintBanner();

    TheFirmwareInfo = Create<FirmwareInfo>();
    if (TheFirmwareInfo == nullptr) return EndOutOfMemory();
    // Found 0 ends the run before any file is opened.
    if (TheFirmwareInfo->Found == 0) {
        Printf("%s\n\r", "This utility is not for this platform!");
        return EndWith(StatusFailure);
    }
    const String model = TheFirmwareInfo->ModelNoDots;
    const uint16_t minMajor = TheFirmwareInfo->CurBIOSMinMajor;
    const uint16_t minMinor = TheFirmwareInfo->CurBIOSMinMinor;

    // ValueAfterPrefix changes the argument list, so it is only called when /ROM was given.
    const String romValue = options.ROM ? TheArgList->ValueAfterPrefix("/ROM:") : String();
    String PackFilePath = ChoosePackagePath(ProgramPath(argc, argv), options.ROM, romValue);
    if (!options.Silent) Printf("PackFilePath=%s\n", PackFilePath.Text());

    std::unique_ptr<platform::File> package(platform::Current().dos->Open(PackFilePath.Text(), "rb"));
    uint32_t length = 0;
    if (!package || !TakeLength(*package, length)) {
        Printf("Cannot get the correct path!\n");
        package.reset();
        return EndWith(StatusFailure);
    }

    if (!options.X) {
        if (!options.Silent) Printf("Finding model name...\n");
        // With /X the check is skipped; otherwise only ImageAccepted lets the run go on,
        // ImageTooOld getting its own message and any other result the model message.
        int16_t check = CheckImage(*package, minMajor, minMinor, model);
        if (check != ImageAccepted) {
            if (check == ImageTooOld) {
                Console() << "The version of BIOS does not support this function!!" << Endl;
            } else {
                Console() << "The BIOS file does not support this model!!" << Endl;
            }
            package.reset();
            return EndWith(StatusFailure);
        }
    }

    if (!options.Silent) Printf("Copying file... please wait.\n");
    PlaceOffsetRecord record = OwnPlaceOffsetRecord();
    String stagingPath;
    // The package is closed whatever StagingCopy returns; from here on the request names the
    // staged copy, not the package.
    bool staged = StagingCopy(*package, length, PackFilePath, options.ROM, record, stagingPath);
    package.reset();
    if (!staged) return EndWith(StatusFailure);
    PackFilePath = stagingPath;

    const std::vector<uint8_t> request =
        BuildFlashRequest(PackFilePath, FlashRequestFlags(options), record.ImageOffset());
    TheVariables = Create<VariableServices>();
    if (TheVariables == nullptr) return EndOutOfMemory();
    // Variable services are created only once the staging copy exists; a refused write ends the
    // run with status 1.
    if (!WriteFlashRequest(*TheVariables, request, options.Silent)) return EndWith(StatusFailure);

    // Everything is released before the optional restart; with /NR the run ends here with 0.
    Cleanup();
    if (!options.Reboot) return StatusDone;
    // The pause is skipped with /C or in silent runs, so those restart straight away.
    if (!options.C && !options.Silent) platform::Current().dos->RunCommand("pause");
    platform::Current().bios->SetWarmBootFlag(WarmBootFlag);
    platform::Current().bios->Restart();
    return StatusDone; // not reached: the restart does not come back
}
