#pragma once
// What DOS gives the program, through INT 21h: argument 0 from the
// environment block, files by DOS path, standard output and its device
// information, the command interpreter, and process exit.
#include "platform/Dos.h"

namespace dos {

class DosServices : public platform::Dos {
public:
    DosServices();

    const char* ProgramPath() override { return programPath_; }
    platform::File* Open(const char* path, const char* mode) override;
    platform::File* CreateUnique(char* path, size_t size) override;
    bool Rename(const char* from, const char* to) override;
    bool Remove(const char* path) override;
    void WriteStdout(const char* text, size_t count) override;
    uint16_t StdoutDeviceInfo() override;
    int RunCommand(const char* command) override;
    [[noreturn]] void Exit(int status) override;

private:
    char programPath_[128] = {};
};

} // namespace dos
