/*
 * Works out, before the run, where the tool will stage its update and how large the staging file
 * will be. PlanStaging picks the package from the first "/ROM:" switch or the program path, and
 * derives the staging path in the package's folder. It resolves both through DosPaths and sizes
 * the staging file from the package's stat. StagingProgress builds a progress line from that size.
 */
#include "host/dos/StagingPlan.h"

#include <cctype>

#include <sys/stat.h>

namespace host {

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The match ignores letter case, so "/rom:" is accepted too.
bool StartsWithRom(const std::string& argument) {
    static const std::string prefix = "/ROM:";
    if (argument.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (Upper(argument[i]) != prefix[i]) return false;
    }
    return true;
}

// "C:\TOOLS\T.EXE" gives "C:\TOOLS"; a path with no backslash gives "", so the staging path
// becomes "\DOSROM".
std::string FolderOf(const std::string& dosPath) {
    size_t last = dosPath.rfind('\\');
    return last == std::string::npos ? std::string() : dosPath.substr(0, last);
}

} // namespace

char DriveOf(const std::string& dosPath, char currentDrive) {
    if (dosPath.size() >= 2 && dosPath[1] == ':' && std::isalpha(static_cast<unsigned char>(dosPath[0]))) {
        return Upper(dosPath[0]);
    }
    return currentDrive;
}

StagingPlan PlanStaging(const DosConfig& config, const std::vector<std::string>& switches) {
    StagingPlan plan;
    plan.packageDos = config.programPath;
    for (const std::string& argument : switches) {
        if (!StartsWithRom(argument)) continue;
        plan.namedImage = true;
        const std::string value = argument.substr(5);
        // Only the first "/ROM:" switch counts. With program C:\TOOLS\T.EXE, "X.BIN" becomes
        // C:\TOOLS\X.BIN, while "D:X.BIN" is kept as it is.
        plan.packageDos = value.find(':') != std::string::npos ? value : FolderOf(config.programPath) + "\\" + value;
        break;
    }
    plan.packageDrive = DriveOf(plan.packageDos, config.currentDrive);
    plan.stagingDos = FolderOf(plan.packageDos) + "\\DOSROM";
    DosPaths paths(config);
    plan.packageHost = paths.Resolve(plan.packageDos);
    plan.stagingHost = paths.Resolve(plan.stagingDos);
    struct stat info;
    // stat follows links. A 1000-byte named image gives 1056 staging bytes; a package that is not
    // a regular file leaves the size empty.
    if (plan.packageHost && ::stat(plan.packageHost->c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        plan.stagingBytes = static_cast<uint64_t>(info.st_size) + (plan.namedImage ? kNamedImageFraming : 0);
    }
    return plan;
}

std::shared_ptr<CopyProgress> StagingProgress(const DosConfig& config, const std::vector<std::string>& switches,
                                              std::ostream& terminal, bool isTerminal) {
    if (!isTerminal) return nullptr;
    StagingPlan plan = PlanStaging(config, switches);
    // No size means the copy never happens, so there is no progress line.
    if (!plan.stagingBytes) return nullptr;
    return std::make_shared<CopyProgress>(terminal, plan.stagingDos, *plan.stagingBytes);
}

} // namespace host
