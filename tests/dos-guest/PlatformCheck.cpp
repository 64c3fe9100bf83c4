// DOSCHECK.EXE: the DOS backend's services driven one at a time, for the
// DOS guests of the tests. Each check prints what it saw on standard output
// and ends with status 0 when it held; the harness compares the lines with
// what DOS and the processor must give.
#include <cstdio>
#include <cstring>
#include <new>

#include "hw/FlatMemory.h"
#include "platform/Platform.h"

extern "C" volatile uint32_t LimitFaults;

namespace {

platform::Dos& D() { return *platform::Current().dos; }

void Say(const char* text) { D().WriteStdout(text, std::strlen(text)); }

void SayNumber(const char* label, long value) {
    char line[80];
    std::snprintf(line, sizeof line, "%s %ld\r\n", label, value);
    Say(line);
}

// An MSR no processor has: the run must end with one line and status 3.
int MsrFault() {
    platform::Current().machine->ReadMsr(0x0BADF00Du);
    Say("RDMSR returned\r\n");
    return 0;
}

// "pause" through the command interpreter, answered by a keystroke stored
// in the BIOS keyboard buffer beforehand.
int Pause() {
    const uint8_t stored = platform::Current().bios->StoreKeystroke(0x1C, 0x0D);
    SayNumber("stored", stored);
    const int status = D().RunCommand("pause");
    SayNumber("pause status", status);
    return stored == 0 && status == 0 ? 0 : 1;
}

// 320 KiB in 20 blocks beyond the program's 64 KiB segment, each filled with
// its own pattern and checked after all are allocated; then freed and taken
// again as one block.
int Heap() {
    constexpr int kBlocks = 20;
    constexpr size_t kSize = 16 * 1024;
    uint8_t* blocks[kBlocks] = {};
    for (int i = 0; i < kBlocks; ++i) {
        blocks[i] = new (std::nothrow) uint8_t[kSize];
        if (blocks[i] == nullptr) {
            SayNumber("allocation failed at block", i);
            return 1;
        }
        std::memset(blocks[i], 0x40 + i, kSize);
    }
    int bad = 0;
    for (int i = 0; i < kBlocks; ++i) {
        for (size_t k = 0; k < kSize; ++k) bad += blocks[i][k] != 0x40 + i;
    }
    SayNumber("bytes differing", bad);
    for (uint8_t* block : blocks) delete[] block;
    uint8_t* whole = new (std::nothrow) uint8_t[kBlocks * kSize - 64];
    SayNumber("one block again", whole != nullptr ? 1 : 0);
    delete[] whole;
    // A processor that checks segment limits faults on every access beyond
    // 64 KiB unless the start-up gave DS and ES their 4 GiB limits.
    SayNumber("limit faults", static_cast<long>(LimitFaults));
    return bad == 0 && whole != nullptr && LimitFaults == 0 ? 0 : 1;
}

// Text and binary files, append, rename over an existing file, remove.
int Files() {
    platform::Dos& dos = D();
    platform::File* text = dos.Open("C:\\CHECK.TXT", "w");
    if (text == nullptr) return 1;
    text->Write("one\ntwo\n", 8);
    delete text;
    platform::File* more = dos.Open("C:\\CHECK.TXT", "a");
    if (more == nullptr) return 1;
    more->Write("three\n", 6);
    delete more;
    platform::File* raw = dos.Open("C:\\CHECK.TXT", "rb");
    if (raw == nullptr) return 1;
    char bytes[64] = {};
    SayNumber("binary length", static_cast<long>(raw->Read(bytes, sizeof bytes - 1)));
    delete raw;
    platform::File* lines = dos.Open("C:\\CHECK.TXT", "r");
    if (lines == nullptr) return 1;
    char line[32];
    while (lines->ReadLine(line, sizeof line)) SayNumber("line length", static_cast<long>(std::strlen(line)));
    delete lines;
    platform::File* other = dos.Open("C:\\OTHER.TXT", "wb");
    if (other == nullptr) return 1;
    other->Write("x", 1);
    delete other;
    SayNumber("rename over", dos.Rename("C:\\CHECK.TXT", "C:\\OTHER.TXT") ? 1 : 0);
    SayNumber("old name gone", dos.Open("C:\\CHECK.TXT", "rb") == nullptr ? 1 : 0);
    SayNumber("remove", dos.Remove("C:\\OTHER.TXT") ? 1 : 0);
    return 0;
}

// The tool's own flat set-up of FS, then reads of the BIOS area (F0000h on)
// and of the reset vector's bytes at FFFF0h through it.
int Flat() {
    FlatMemory memory;
    char line[80];
    std::snprintf(line, sizeof line, "FFFF0: %02X %02X %02X\r\n", memory.Peek8(0xFFFF0), memory.Peek8(0xFFFF1),
                  memory.Peek8(0xFFFF2));
    Say(line);
    SayNumber("limit faults", static_cast<long>(LimitFaults));
    return LimitFaults == 0 ? 0 : 1;
}

// The warm restart as the tool asks for it.
int Restart() {
    platform::Current().bios->SetWarmBootFlag(0x1234);
    platform::Current().bios->Restart();
}

} // namespace

int ToolMain(int argc, char** argv) {
    Say("program ");
    Say(D().ProgramPath());
    Say("\r\n");
    const char* check = argc > 1 ? argv[1] : "";
    if (std::strcmp(check, "MSR") == 0) return MsrFault();
    if (std::strcmp(check, "PAUSE") == 0) return Pause();
    if (std::strcmp(check, "HEAP") == 0) return Heap();
    if (std::strcmp(check, "FILES") == 0) return Files();
    if (std::strcmp(check, "FLAT") == 0) return Flat();
    if (std::strcmp(check, "RESTART") == 0) return Restart();
    Say("usage: DOSCHECK MSR|PAUSE|HEAP|FILES|FLAT|RESTART\r\n");
    return 2;
}
