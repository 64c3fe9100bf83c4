/*
 * Checks the command-line arguments that name DOS things and throws ArgumentError with a reason
 * when one cannot be used: a drive mapping, the program's DOS path and the program file it
 * resolves to.
 */
#include "host/dos/RunArguments.h"

#include <cctype>
#include <filesystem>
#include <optional>

#include "host/ShownText.h"
#include "host/dos/DosPaths.h"

namespace host {

namespace fs = std::filesystem;

std::pair<char, std::string> ParseDrive(const std::string& text) {
    // "d=/mnt" passes and gives {'D', absolute "/mnt"}; "d=" (too short) and "dd/x" (no '=') are
    // rejected.
    if (text.size() < 3 || !std::isalpha(static_cast<unsigned char>(text[0])) || text[1] != '=') {
        throw ArgumentError("--drive \"" + ShownText(text) + "\" is not X=DIR");
    }
    fs::path folder = text.substr(2);
    // A relative folder is made absolute against the current working directory.
    if (!fs::is_directory(folder)) throw ArgumentError("--drive " + ShownText(text) + ": no such folder");
    return {static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))), fs::absolute(folder).string()};
}

std::string ProgramDosPath(const std::string& text, const std::map<char, std::string>& drives) {
    std::string path = text;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    bool hasDrive = path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    // "TOOL.EXE" becomes "C:\TOOL.EXE", "\BIN\T.EXE" becomes "C:\BIN\T.EXE", and "d:/x" becomes
    // "D:\x".
    if (!hasDrive) path = (path.rfind('\\', 0) == 0 ? "C:" : "C:\\") + path;
    path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    if (drives.count(path[0]) == 0) {
        throw ArgumentError(std::string("PROGRAM ") + text + " is not on a mapped drive (" + path[0] + ":)");
    }
    return path;
}

void CheckProgramFile(const std::string& dosPath, const std::map<char, std::string>& drives) {
    DosConfig config;
    config.drives = drives;
    // The path is resolved with only the drive map; the other settings keep their defaults.
    std::optional<std::string> host = DosPaths(config).Resolve(dosPath);
    std::error_code error;
    // A path that cannot be resolved, or a file that does not exist or cannot be examined, passes
    // without error.
    if (!host) return;
    fs::file_status type = fs::status(*host, error);
    if (error || !fs::exists(type)) return;
    // status follows symbolic links, so a link to a folder is refused as a directory.
    if (fs::is_directory(type)) throw ArgumentError("PROGRAM " + dosPath + " (" + *host + ") is a directory");
    if (!fs::is_regular_file(type))
        throw ArgumentError("PROGRAM " + dosPath + " (" + *host + ") is not a regular file");
}

} // namespace host
