#pragma once
// The folder every path of the backend is taken relative to: "/" on the
// machine itself, a folder of prepared files (kcore, pagemap, efivarfs,
// /sys) in tests.
#include <string>

namespace linuxpc {

class Root {
public:
    explicit Root(std::string folder = "/") : folder_(std::move(folder)) {
        while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    }
    // `absolute` starts with '/'.
    std::string Path(const std::string& absolute) const { return folder_ == "/" ? absolute : folder_ + absolute; }

private:
    std::string folder_;
};

} // namespace linuxpc
