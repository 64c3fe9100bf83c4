#pragma once
// The physical page of a virtual address of this process, from
// /proc/self/pagemap: one 64-bit entry per page, bit 63 "present",
// bits 0-54 the page frame number (visible to root only).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace linuxpc {

// The frame of the page at `virtualAddress`; none when the page is not
// present, the frame is hidden (0) or the file cannot be read.
std::optional<uint64_t> ReadPageFrame(const std::string& pagemapPath, uintptr_t virtualAddress);

using FrameLookup = std::function<std::optional<uint64_t>(uintptr_t virtualAddress)>;

} // namespace linuxpc
