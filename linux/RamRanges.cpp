/*
 * Reads /proc/iomem text into the list of RAM ranges that Contains scans. Parse keeps only
 * unindented lines whose text after " : " is exactly "System RAM", so RAM entries nested under
 * another resource are not listed. A line with bad hex or an end below its start is skipped rather
 * than failing the parse.
 */
#include "linux/RamRanges.h"

#include <string>

namespace linuxpc {

namespace {

// Accepts 1 to 16 hex digits of either case. Seventeen or more could overflow 64 bits, so they
// fail and the caller skips the line.
bool ParseHex(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 16) return false;
    value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return false;
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    return true;
}

} // namespace

// "00100000-bffdffff : System RAM"; nested entries are indented.
RamRanges RamRanges::Parse(std::istream& iomem) {
    RamRanges result;
    std::string line;
    while (std::getline(iomem, line)) {
        if (line.empty() || line[0] == ' ') continue;
        size_t dash = line.find('-');
        size_t colon = line.find(" : ");
        // The dash must come before the " : " separator, so a dash inside the name cannot be taken
        // as the address split.
        if (dash == std::string::npos || colon == std::string::npos || dash > colon) continue;
        if (line.substr(colon + 3) != "System RAM") continue;
        Range range;
        if (!ParseHex(line.substr(0, dash), range.first) ||
            !ParseHex(line.substr(dash + 1, colon - dash - 1), range.last) || range.last < range.first) {
            continue;
        }
        result.ranges_.push_back(range);
    }
    return result;
}

// Linear scan with both ends inclusive: 0xbffdffff is inside "00100000-bffdffff".
bool RamRanges::Contains(uint64_t address) const {
    for (const Range& range : ranges_) {
        if (address >= range.first && address <= range.last) return true;
    }
    return false;
}

} // namespace linuxpc
