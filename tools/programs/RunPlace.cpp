/*
 * Builds the drive map and the program's DOS path for a run, turning ArgumentErrors into
 * CommandErrors.
 */
#include "RunPlace.h"

#include <filesystem>

#include "CommandError.h"
#include "host/dos/RunArguments.h"

namespace programs {

RunPlace ReadRunPlace(const std::vector<std::string>& drives, const std::string& program) {
    RunPlace place;
    // C: is set first, so a given C=DIR replaces it; a letter given twice keeps the last folder.
    place.drives['C'] = std::filesystem::current_path().string();
    try {
        for (const std::string& text : drives) {
            auto [letter, folder] = host::ParseDrive(text);
            place.drives[letter] = folder;
        }
        // The program path is worked out against the whole map, so it may lie on any of the given
        // drives.
        place.programPath = host::ProgramDosPath(program, place.drives);
        host::CheckProgramFile(place.programPath, place.drives);
    } catch (const host::ArgumentError& error) {
        throw CommandError(error.what());
    }
    return place;
}

} // namespace programs
