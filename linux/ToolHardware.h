#pragma once
// The tool's program-wide hardware object for the Linux programs that read
// the PC through the tool's hardware layer (the probe, the capture, the
// board after a restart), made and released the one way: while a
// ToolHardware lives, TheHardware is the object the tool's creation made
// with the platform services then installed (nullptr when it made none); its
// end releases that object and puts back the one before. A run that ends
// during the creation leaves TheHardware as it was.
class HardwareAccess;

namespace linuxpc {

class ToolHardware {
public:
    ToolHardware();
    ~ToolHardware();
    ToolHardware(const ToolHardware&) = delete;
    ToolHardware& operator=(const ToolHardware&) = delete;

    explicit operator bool() const;
    HardwareAccess& operator*() const;

private:
    HardwareAccess* before_;
};

} // namespace linuxpc
