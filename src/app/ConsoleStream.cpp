/*
 * Installs itself as the console stream's buffer on construction and gives the former one back on
 * destruction; overflow copies each character to the enabled sinks and sync flushes the redirected
 * file and the log. Colour calls go straight to the platform screen when there is one.
 */
#include "app/ConsoleStream.h"

#include "base/Console.h"
#include "base/OutStream.h"
#include "platform/Platform.h"

namespace {
// Device information bit 7: handle 1 is a character device, not a file.
constexpr uint16_t CharacterDevice = 0x80;
} // namespace

ConsoleStream::ConsoleStream() : screen_(platform::Current().screen) {
    // Saved before the buffer is replaced, since after rdbuf(this) the former buffer could no
    // longer be reached.
    former_ = Console().rdbuf();
    platform::Dos* dos = platform::Current().dos;
    // Bit 7 clear means standard output is a file; without DOS services Redirected stays false.
    if (dos != nullptr && (dos->StdoutDeviceInfo() & CharacterDevice) == 0) Redirected = true;
    Console().rdbuf(this);
}

ConsoleStream::ConsoleStream(const char* logName, std::ios_base::openmode mode) : ConsoleStream() {
    OpenLog(logName, mode);
}

ConsoleStream::~ConsoleStream() {
    CloseLog();
    Console().rdbuf(former_);
}

void ConsoleStream::SetTextColour(uint8_t colour) {
    if (screen_ != nullptr) screen_->SetTextColour(colour);
}

void ConsoleStream::SetBackground(uint8_t colour) {
    if (screen_ != nullptr) screen_->SetBackground(colour);
}

void ConsoleStream::OpenLog(const char* name, std::ios_base::openmode mode) {
    CloseLog();
    mode |= std::ios_base::out;
    const bool binary = (mode & std::ios_base::binary) != 0;
    const char* dosMode;
    // E.g. binary|app gives "ab", while a mode of 0 gives "w" and empties the file.
    if ((mode & std::ios_base::app) != 0) {
        dosMode = binary ? "ab" : "a";
    } else {
        dosMode = binary ? "wb" : "w";
    }
    platform::Dos* dos = platform::Current().dos;
    log_ = dos != nullptr && name != nullptr ? dos->Open(name, dosMode) : nullptr;
    logOpened_ = log_ != nullptr;
    // Logging is switched on even when the open failed; overflow and sync also check logOpened_,
    // so nothing is then written.
    LogEnabled = true;
}

void ConsoleStream::CloseLog() {
    if (!logOpened_) return;
    // The stream owns the file object; deleting it closes the log.
    delete log_;
    log_ = nullptr;
    logOpened_ = false;
}

void ConsoleStream::overflow(char c) {
    // Each character reaches the sinks one at a time, in the order screen, redirected file, log.
    if (ScreenEnabled && screen_ != nullptr) screen_->Put(&c, 1);
    if (Redirected && former_ != nullptr) former_->sputc(c);
    if (LogEnabled && logOpened_) log_->Write(&c, 1);
}

int ConsoleStream::sync() {
    // The screen gets no flush, and the result is 0 whether or not the flushes succeed.
    if (Redirected && former_ != nullptr) former_->pubsync();
    if (LogEnabled && logOpened_) log_->Flush();
    return 0;
}

ConsoleStream* TheConsoleStream = nullptr;
