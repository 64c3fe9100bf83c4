#pragma once
// The arguments of a run that name DOS things: a drive mapping "X=DIR" and
// the program's DOS path (argument 0). Both host programs read them alike.
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace host {

// A mapping or program path that cannot be used; the text says why.
class ArgumentError : public std::runtime_error {
public:
    explicit ArgumentError(const std::string& message) : std::runtime_error(message) {}
};

// X=DIR: the drive letter (upper case) and the folder's absolute path.
std::pair<char, std::string> ParseDrive(const std::string& text);

// The program's DOS path with its drive (a path without one lies on C:),
// backslashes for slashes; the drive must be mapped.
std::string ProgramDosPath(const std::string& text, const std::map<char, std::string>& drives);

// The program file, when it exists, must be a file DOS can open: a folder,
// FIFO or device is refused here rather than met by the tool.
void CheckProgramFile(const std::string& dosPath, const std::map<char, std::string>& drives);

} // namespace host
