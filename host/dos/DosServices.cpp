/*
 * Carries out DOS file, console and command services over host folders. Open and CreateUnique
 * resolve a DOS path through DosPaths, open a host descriptor, and hand it to Adopt. Adopt wraps
 * it in a HostFile and records it in the shared set open_; the file's close callback takes it out
 * again through a weak pointer, so a file can outlive this object. Rename records each placed
 * file's device and inode in placed_, ReplacedFiles checks those records later, and Rename and
 * Remove drop stale ones. Most entry points call StopIfInterrupted before touching the host.
 */
#include "host/dos/DosServices.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/CopyProgress.h"
#include "host/Interrupts.h"
#include "host/NewFile.h"
#include "host/RunEnd.h"
#include "host/ShownText.h"
#include "host/dos/HostFile.h"

namespace host {

DosServices::DosServices(const DosConfig& config, const HostConsole& console)
    : paths_(config), programPath_(config.programPath), console_(console), stagingProgress_(config.stagingProgress) {}

// Deleting a HostFile runs its close callback, which erases it from open_, so begin() moves on
// each pass and the loop ends when the set is empty.
void DosServices::CloseAll() {
    while (!open_->empty()) delete *open_->begin();
}

namespace {

bool IsRegular(const std::string& host) {
    struct stat info;
    return ::stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Folders, FIFOs and devices are not files to DOS.
bool IsRegularOrMissing(const std::string& host) {
    struct stat info;
    // A failed stat counts as "missing" only for ENOENT; any other error, such as a denied
    // permission, refuses the target.
    if (::stat(host.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

// Flushes a file's data to the disk.
bool SyncFile(const std::string& host) {
    // O_NOFOLLOW makes the open fail on a symbolic link, so a link that IsRegular accepted through
    // stat still fails here.
    int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The flags of ::open for a C library mode. A file to be written is never
// opened through a symbolic link; nothing waits on a FIFO (it is refused
// once opened, as folders and devices are).
int OpenFlags(const OpenMode& mode) {
    // O_NONBLOCK keeps the open from waiting on a FIFO with no peer; Adopt clears it again before
    // any I/O.
    int flags = O_CLOEXEC | O_NONBLOCK;
    // Examples: "r" gives O_RDONLY, "r+" gives O_RDWR without create, "w" gives O_WRONLY|O_CREAT,
    // and "a+" gives O_RDWR|O_CREAT|O_APPEND. O_TRUNC is never set: Open truncates only after
    // fstat.
    if (mode.kind == 'r' && !mode.update) return flags | O_RDONLY;
    flags |= (mode.update ? O_RDWR : O_WRONLY) | O_NOFOLLOW;
    if (mode.kind != 'r') flags |= O_CREAT;
    if (mode.kind == 'a') flags |= O_APPEND;
    return flags;
}

// The C library stream is always binary ("a" with update becomes "a+b"); any CR LF translation is
// done by HostFile.
std::string HostMode(const OpenMode& mode) {
    std::string text(1, mode.kind);
    if (mode.update) text += '+';
    return text + 'b';
}

} // namespace

platform::File* DosServices::Adopt(int fd, const std::string& host, bool text, bool writing, const char* mode,
                                   std::shared_ptr<CopyProgress> progress) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // When fdopen fails the descriptor is closed here, so a caller never closes fd after passing
    // it to Adopt.
    std::FILE* file = ::fdopen(fd, mode);
    if (file == nullptr) {
        ::close(fd);
        return nullptr;
    }
    // The callback holds no ownership of the set; once the DosServices is gone, lock fails and the
    // erase is skipped.
    std::weak_ptr<std::set<HostFile*>> registry = open_;
    std::function<void(size_t)> written;
    if (progress) written = [progress](size_t count) { progress->Add(count); };
    auto* opened = new HostFile(
        file, text,
        [registry, writing, progress, host](HostFile* closed) {
            if (auto files = registry.lock()) files->erase(closed);
            if (progress) progress->Finish();
            // writing is true only for "w" opens and unique files; such a file closed while an
            // interrupt is pending is deleted from the host.
            if (writing && InterruptSignal() != 0) std::remove(host.c_str());
        },
        written);
    open_->insert(opened);
    return opened;
}

platform::File* DosServices::Open(const char* path, const char* mode) {
    StopIfInterrupted();
    OpenMode parsed;
    // A null path or a mode Parse rejects returns before anything on the host is touched.
    if (path == nullptr || !parsed.Parse(mode)) return nullptr;
    std::optional<std::string> host = paths_.Resolve(path);
    if (!host) return nullptr;
    int fd = ::open(host->c_str(), OpenFlags(parsed), 0666);
    if (fd < 0) return nullptr;
    struct stat info;
    // Truncated only once it is known to be a regular file.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (parsed.kind == 'w' && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    // Only "w" counts as writing, so files opened with "a", "r+" or "a+" are kept even when closed
    // during an interrupt.
    return Adopt(fd, *host, parsed.text, parsed.kind == 'w', HostMode(parsed).c_str());
}

platform::File* DosServices::CreateUnique(char* path, size_t size) {
    StopIfInterrupted();
    if (path == nullptr) return nullptr;
    size_t length = ::strnlen(path, size);
    static const size_t kNameSize = 13; // "XXXXXXXX.$$$" and its terminator
    // path must be a folder ending in a backslash, with room for the name in the buffer. For
    // example, size 32 with "C:\TMP\" (length 7) leaves 25 bytes, and at least 13 are needed.
    if (length == 0 || path[length - 1] != '\\' || size - length < kNameSize) return nullptr;
    // A name some file already has, in any letter case, is passed over.
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[kNameSize + 3];
        std::snprintf(name, sizeof name, "%08X.$$$", UniqueNumber());
        std::optional<std::string> host = paths_.Resolve(std::string(path) + name);
        if (!host) return nullptr;
        int fd = CreateExclusive(*host, 0666);
        // A name that already exists is retried with a new number, up to 16 attempts in all; any
        // other error, or 16 collisions, gives nullptr.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return nullptr;
        // The 13 bytes include the terminator; the size check above guarantees the caller's buffer
        // has room.
        std::memcpy(path + length, name, kNameSize);
        return Adopt(fd, *host, false, true, "wb", stagingProgress_);
    }
    return nullptr;
}

void DosServices::Forget(const std::string& host) {
    placed_.erase(std::remove_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.host == host; }),
                  placed_.end());
}

bool DosServices::Rename(const char* from, const char* to) {
    StopIfInterrupted();
    if (from == nullptr || to == nullptr) return false;
    std::optional<std::string> source = paths_.Resolve(from);
    std::optional<std::string> target = paths_.Resolve(to);
    if (!source || !target || !IsRegular(*source) || !IsRegularOrMissing(*target)) return false;
    struct stat info;
    // lstat takes the identity of the entry itself. The rename moves that same inode, so the
    // recorded device and inode are the target's afterwards.
    if (::lstat(source->c_str(), &info) != 0 || !SyncFile(*source)) return false;
    if (std::rename(source->c_str(), target->c_str()) != 0) return false;
    SyncFolderOf(*target);
    // Both paths are dropped so that each host path has at most one record: the new one for the
    // target.
    Forget(*source);
    Forget(*target);
    placed_.push_back(
        {to, *target, static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)});
    return true;
}

std::vector<std::string> DosServices::ReplacedFiles() const {
    std::vector<std::string> replaced;
    for (const Placed& p : placed_) {
        struct stat info;
        // A target that has gone (lstat fails) or now has another device or inode is reported.
        if (::lstat(p.host.c_str(), &info) != 0 || static_cast<unsigned long long>(info.st_dev) != p.device ||
            static_cast<unsigned long long>(info.st_ino) != p.inode) {
            replaced.push_back(p.dosPath);
        }
    }
    return replaced;
}

bool DosServices::Remove(const char* path) {
    StopIfInterrupted();
    if (path == nullptr) return false;
    std::optional<std::string> host = paths_.Resolve(path);
    // Only a regular file is removed; forgetting it afterwards keeps ReplacedFiles from reporting
    // a removal the program did itself.
    if (!host || !IsRegular(*host) || std::remove(host->c_str()) != 0) return false;
    Forget(*host);
    return true;
}

void DosServices::WriteStdout(const char* text, size_t count) {
    // What DOS gives the program (its path, a /ROM: name) reaches a terminal
    // escaped; a file gets the bytes as they are.
    if (console_.outIsTerminal) {
        std::string shown = TerminalText(text, count);
        console_.out->write(shown.data(), static_cast<std::streamsize>(shown.size()));
    } else {
        console_.out->write(text, static_cast<std::streamsize>(count));
    }
    console_.out->flush();
}

uint16_t DosServices::StdoutDeviceInfo() {
    if (console_.outIsTerminal) return 0x80D3;
    // The drive number comes from the letter with A as 0, so a current drive of 'C' gives 2, kept
    // to the low six bits.
    return static_cast<uint16_t>((paths_.CurrentDrive() - 'A') & 0x3F);
}

int DosServices::RunCommand(const char* command) {
    std::string name;
    // A null command is read as empty, and so it is unknown. Whitespace anywhere is dropped and
    // letters are lower-cased, so " PA USE " matches "pause".
    for (const char* c = command == nullptr ? "" : command; *c != '\0'; ++c) {
        if (!std::isspace(static_cast<unsigned char>(*c)))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    if (name != "pause") {
        static const char kUnknown[] = "Bad command or file name\r\n";
        WriteStdout(kUnknown, sizeof kUnknown - 1);
        return 1;
    }
    StopIfInterrupted();
    // The pause is counted before the wait, so an interrupted wait still counts.
    ++pauses_;
    static const char kPrompt[] = "Press any key to continue . . .";
    WriteStdout(kPrompt, sizeof kPrompt - 1);
    // A key read from a terminal was echoed with its line end already.
    if (!WaitForKey() || !console_.inIsTerminal) WriteStdout("\r\n", 2);
    return 0;
}

bool DosServices::WaitForKey() {
    std::string line;
    // Reads up to a newline or the end of input; what was read is discarded.
    std::getline(*console_.in, line);
    // Ctrl-C at the prompt ends the program there.
    StopIfInterrupted();
    return true;
}

// Ends the run by throwing a RunEnd that carries the status, so the stack unwinds instead of the
// process exiting here.
void DosServices::Exit(int status) { throw RunEnd{EndKind::Exit, status, ""}; }

} // namespace host
