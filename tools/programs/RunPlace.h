#pragma once
// Where a run of the tool takes place: the drives given as X=DIR (C: is the
// current folder unless mapped) and the program's DOS path, argument 0,
// which must lie on a mapped drive and name a file DOS can open. The run
// commands of tolvex-pc and tolvex-linux read them alike.
#include <map>
#include <string>
#include <vector>

namespace programs {

struct RunPlace {
    std::map<char, std::string> drives; // 'C' -> host folder
    std::string programPath;            // DOS path
};

// Throws CommandError naming what cannot be used.
RunPlace ReadRunPlace(const std::vector<std::string>& drives, const std::string& program);

} // namespace programs
