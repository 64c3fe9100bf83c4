#pragma once
// RAM by physical address through /proc/kcore: the ELF program headers of
// the kernel's memory image name the physical address of each loaded
// segment (p_paddr; all ones for segments that are not RAM).
#include <cstdint>
#include <string>
#include <vector>

namespace linuxpc {

class Kcore {
public:
    // Opens and reads the headers; Error() says what failed.
    explicit Kcore(const std::string& path);
    ~Kcore();
    Kcore(const Kcore&) = delete;
    Kcore& operator=(const Kcore&) = delete;

    const std::string& Error() const { return error_; }
    // False (with Error set) when the range is not in one segment or the read fails.
    bool Read(uint64_t physical, void* out, size_t count);

    struct Segment {
        uint64_t physical = 0;
        uint64_t size = 0;
        uint64_t fileOffset = 0;
    };
    const std::vector<Segment>& Segments() const { return segments_; }

private:
    int fd_ = -1;
    std::string error_;
    std::vector<Segment> segments_;
};

} // namespace linuxpc
