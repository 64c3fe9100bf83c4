#include "dos/DosServices.h"

#include <cstring>
#include <new>

#include "dos/DosFile.h"
#include "dos/Interrupts.h"
#include "dos/Termination.h"
#include "dos/runtime/CxxSupport.h"
#include "platform/OpenMode.h"

namespace dos {

namespace {

constexpr uint16_t EnvironmentAt = 0x2C; // in the PSP
constexpr uint32_t kLargestEnvironment = 0x8000;

bool Failed(const InterruptRegisters& r) { return (r.flags & CarryFlag) != 0; }

void CloseHandle(uint16_t handle) {
    InterruptRegisters r;
    r.eax = 0x3E00;
    r.ebx = handle;
    Interrupt(0x21, r);
}

// The DOS file for a handle; the handle closed when no memory is left for it.
platform::File* Adopt(uint16_t handle, bool text, bool append) {
    auto* file = new (std::nothrow) DosFile(handle, text, append);
    if (file == nullptr) CloseHandle(handle);
    return file;
}

InterruptRegisters WithPath(uint16_t ax, const char* path) {
    const FarAddress at = Far(path);
    InterruptRegisters r;
    r.eax = ax;
    r.ds = at.segment;
    r.edx = at.offset;
    return r;
}

// Handle of a file opened with INT 21h function 3Dh (AL: access) or created
// with 3Ch; false when DOS refuses.
bool OpenHandle(const char* path, uint16_t ax, uint16_t& handle) {
    InterruptRegisters r = WithPath(ax, path);
    r.ecx = 0; // attributes of a created file: none
    r = Interrupt(0x21, r);
    if (Failed(r)) return false;
    handle = static_cast<uint16_t>(r.eax);
    return true;
}

// Copies "NAME=" value of the environment into out; false when absent.
bool EnvironmentValue(const char* name, char* out, size_t size) {
    const uint16_t segment =
        static_cast<uint16_t>(PeekFar8(Psp(), EnvironmentAt) | PeekFar8(Psp(), EnvironmentAt + 1) << 8);
    const size_t nameLength = std::strlen(name);
    uint32_t at = 0;
    while (at < kLargestEnvironment && PeekFar8(segment, static_cast<uint16_t>(at)) != 0) {
        size_t k = 0;
        while (k < nameLength && PeekFar8(segment, static_cast<uint16_t>(at + k)) == static_cast<uint8_t>(name[k])) ++k;
        const bool match = k == nameLength && PeekFar8(segment, static_cast<uint16_t>(at + k)) == '=';
        if (match) at += static_cast<uint32_t>(k) + 1;
        size_t n = 0;
        for (uint8_t c; at < kLargestEnvironment && (c = PeekFar8(segment, static_cast<uint16_t>(at))) != 0; ++at) {
            if (match && n + 1 < size) out[n++] = static_cast<char>(c);
        }
        ++at;
        if (match) {
            out[n] = '\0';
            return true;
        }
    }
    return false;
}

// The program's full path follows the environment's closing zero and a word.
void ReadProgramPath(char* out, size_t size) {
    const uint16_t segment =
        static_cast<uint16_t>(PeekFar8(Psp(), EnvironmentAt) | PeekFar8(Psp(), EnvironmentAt + 1) << 8);
    uint32_t at = 0;
    while (at + 1 < kLargestEnvironment && (PeekFar8(segment, static_cast<uint16_t>(at)) != 0 ||
                                            PeekFar8(segment, static_cast<uint16_t>(at + 1)) != 0)) {
        ++at;
    }
    at += 4; // the two zeros and the count word
    size_t n = 0;
    for (uint8_t c; n + 1 < size && at < kLargestEnvironment && (c = PeekFar8(segment, static_cast<uint16_t>(at))) != 0;
         ++at) {
        out[n++] = static_cast<char>(c);
    }
    out[n] = '\0';
}

} // namespace

DosServices::DosServices() { ReadProgramPath(programPath_, sizeof programPath_); }

platform::File* DosServices::Open(const char* path, const char* mode) {
    platform::OpenMode parsed;
    if (path == nullptr || !parsed.Parse(mode)) return nullptr;
    const uint16_t access = parsed.update || parsed.kind == 'a' ? 0x3D02 : 0x3D00;
    uint16_t handle = 0;
    bool opened;
    if (parsed.kind == 'w') {
        opened = OpenHandle(path, 0x3C00, handle);
    } else if (parsed.kind == 'a') {
        opened = OpenHandle(path, access, handle) || OpenHandle(path, 0x3C00, handle);
    } else {
        opened = OpenHandle(path, access, handle);
    }
    if (!opened) return nullptr;
    return Adopt(handle, parsed.text, parsed.kind == 'a');
}

// DOS appends the name it makes (at most 8 characters, a dot, 3 and the
// terminator) to the folder's path in place.
platform::File* DosServices::CreateUnique(char* path, size_t size) {
    constexpr size_t kNameRoom = 13;
    if (path == nullptr || std::strlen(path) + kNameRoom > size) return nullptr;
    InterruptRegisters r = WithPath(0x5A00, path);
    r.ecx = 0;
    r = Interrupt(0x21, r);
    if (Failed(r)) return nullptr;
    return Adopt(static_cast<uint16_t>(r.eax), false, false);
}

// DOS renames only to a name that is free: an existing target goes first.
bool DosServices::Rename(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) return false;
    uint16_t handle;
    if (!OpenHandle(from, 0x3D00, handle)) return false;
    CloseHandle(handle);
    Remove(to);
    InterruptRegisters r = WithPath(0x5600, from);
    const FarAddress target = Far(to);
    r.es = target.segment;
    r.edi = target.offset;
    return !Failed(Interrupt(0x21, r));
}

bool DosServices::Remove(const char* path) {
    if (path == nullptr) return false;
    return !Failed(Interrupt(0x21, WithPath(0x4100, path)));
}

void DosServices::WriteStdout(const char* text, size_t count) {
    while (count > 0) {
        const uint32_t piece = count < 0xFE00 ? static_cast<uint32_t>(count) : 0xFE00;
        const FarAddress at = Far(text);
        InterruptRegisters r;
        r.eax = 0x4000;
        r.ebx = 1;
        r.ecx = piece;
        r.ds = at.segment;
        r.edx = at.offset;
        r = Interrupt(0x21, r);
        if (Failed(r) || (r.eax & 0xFFFF) == 0) return;
        text += r.eax & 0xFFFF;
        count -= r.eax & 0xFFFF;
    }
}

uint16_t DosServices::StdoutDeviceInfo() {
    InterruptRegisters r;
    r.eax = 0x4400;
    r.ebx = 1;
    r = Interrupt(0x21, r);
    return Failed(r) ? 0 : static_cast<uint16_t>(r.edx);
}

// The command interpreter (COMSPEC) runs "/C command" as a child program
// (INT 21h function 4B00h); its exit status comes from function 4Dh.
int DosServices::RunCommand(const char* command) {
    char interpreter[80];
    if (!EnvironmentValue("COMSPEC", interpreter, sizeof interpreter)) std::strcpy(interpreter, "C:\\COMMAND.COM");
    // Command tail: a length byte, " /C command", a carriage return.
    char tail[128];
    const size_t length = command != nullptr ? std::strlen(command) : 0;
    if (length + 5 > 126) return -1;
    tail[0] = static_cast<char>(length + 4);
    std::memcpy(tail + 1, " /C ", 4);
    std::memcpy(tail + 5, command, length);
    tail[5 + length] = '\r';
    // Parameter block: environment (0: the program's own), command tail,
    // two FCBs (the PSP's).
    uint8_t block[14] = {};
    const FarAddress tailAt = Far(tail);
    block[2] = static_cast<uint8_t>(tailAt.offset);
    block[3] = static_cast<uint8_t>(tailAt.offset >> 8);
    block[4] = static_cast<uint8_t>(tailAt.segment);
    block[5] = static_cast<uint8_t>(tailAt.segment >> 8);
    const uint16_t fcbs[2] = {0x5C, 0x6C};
    for (int i = 0; i < 2; ++i) {
        block[6 + 4 * i] = static_cast<uint8_t>(fcbs[i]);
        block[7 + 4 * i] = static_cast<uint8_t>(fcbs[i] >> 8);
        block[8 + 4 * i] = static_cast<uint8_t>(Psp());
        block[9 + 4 * i] = static_cast<uint8_t>(Psp() >> 8);
    }
    InterruptRegisters r = WithPath(0x4B00, interpreter);
    const FarAddress blockAt = Far(block);
    r.es = blockAt.segment;
    r.ebx = blockAt.offset;
    if (Failed(Interrupt(0x21, r))) return -1;
    InterruptRegisters status;
    status.eax = 0x4D00;
    return static_cast<int>(Interrupt(0x21, status).eax & 0xFF);
}

void DosServices::Exit(int status) {
    RunStaticDestructors();
    Terminate(static_cast<uint8_t>(status));
}

} // namespace dos
